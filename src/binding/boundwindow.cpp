/*
 * Runs what the windows over a data control have in common: moving, saving, deleting, finding,
 * exporting and closing. The control's events arrive through the constructor's callbacks at
 * virtual handlers, which a derived window can override. The button handlers that work on records
 * open a HandlerScope and run their data steps through attempt or attemptSave, whose result can
 * stop the steps after it. The grid and the button bar start out null and are for a derived window
 * to set; resizing, finding and exporting test for the grid before they use it.
 */
#include "binding/boundwindow.h"

#include "binding/amounttext.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/handlerscope.h"
#include "binding/recordsetmodel.h"
#include "binding/shownexport.h"
#include "data/database.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/sendkeys.h"
#include "platform/twips.h"

#include <QAction>

BoundWindow::BoundWindow(const QString& positionPrefix, PositionCaption caption, QWidget* parent)
    : Form(parent), datPrimaryRS(new DataControl(this)), positionPrefix(positionPrefix),
      positionCaption(caption)
{
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    // The callbacks call virtual methods when the event comes, not when they are set, so an
    // override in a derived window is reached once that window is constructed.
    datPrimaryRS->Error = [this](int dataErr, int& response) { datPrimaryRS_Error(dataErr, response); };
    datPrimaryRS->Reposition = [this] { datPrimaryRS_Reposition(); };
    datPrimaryRS->Validate = [this](int action, int& save) { datPrimaryRS_Validate(action, save); };
}

void BoundWindow::datPrimaryRS_Error(int dataErr, int& response)
{
    Q_UNUSED(dataErr);
    showDataError(datPrimaryRS->lastError());
    response = 0;
}

void BoundWindow::datPrimaryRS_Reposition()
{
    platform::setMousePointer(platform::DefaultPointer);
    if (positionCaption == PositionCaption::Written)
        attempt([&] { writePositionCaption(); });
}

void BoundWindow::writePositionCaption()
{
    const qint64 position = datPrimaryRS->recordset().absolutePosition();
    // The position counts from 0, so the first record reads 1; without a record it is -1 and the
    // caption ends in 0.
    datPrimaryRS->setCaption(positionPrefix + QString::number(position + 1));
}

void BoundWindow::datPrimaryRS_Validate(int action, int& save)
{
    Q_UNUSED(save);
    // Only closing matters here; save stays as the control passed it.
    if (action == ActionClose)
        platform::setMousePointer(platform::DefaultPointer);
}

void BoundWindow::Form_Unload(int& cancel)
{
    Q_UNUSED(cancel);
    platform::setMousePointer(platform::DefaultPointer);
}

// What the user does in a modal window is no step of the handler that opened it.
int BoundWindow::showModal()
{
    // Ends with this call, so the opening handler's scope is suspended just as long as the window
    // is shown.
    HandlerSuspension modal;
    return Form::showModal();
}

bool BoundWindow::Form_Closing()
{
    return closeOrAsk(*datPrimaryRS);
}

bool BoundWindow::closeOrAsk(DataControl& control)
{
    // No failure means that the control has closed. After a failure the changed values are dropped
    // only on Yes, by discardAndClose; with any other answer the control keeps them for further
    // editing.
    const std::optional<DataError> failure = control.close();
    if (!failure)
        return true;
    const QString question =
        dataErrorReport(*failure) + QStringLiteral("\n\n") +
        // The buttons are in the user's language: the question names neither of them.
        tr("Close the window anyway and lose the change that was not saved? If not, the window "
           "stays open for you to go on editing.");
    if (platform::showMessage(question, platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return false;
    control.discardAndClose();
    return true;
}

// The grid spans the window above its data control and button bar.
void BoundWindow::Form_Resize()
{
    // A resize has nothing to lay out while the grid or the bar is not set, as in a window without
    // a grid.
    if (!grdDataGrid || !picButtons)
        return;
    // What lies above the grid (a list's filter line) is not the grid's either.
    const float height = static_cast<float>(innerHeightTwips()) -
                         static_cast<float>(platform::pixelsToTwips(grdDataGrid->y())) -
                         static_cast<float>(datPrimaryRS->heightTwips()) -
                         static_cast<float>(platform::pixelsToTwips(picButtons->height())) - 30.0f;
    // With 6000 twips inside, the grid's top at 300, a data control of 300 and a bar of 400, the
    // grid gets 6000 - 300 - 300 - 400 - 30 = 4970. In a window lower than these fixed parts the
    // result is negative.
    attempt([&] { grdDataGrid->setHeightTwips(static_cast<int>(height)); });
}

// Add in a grid window: to the last record, first column, then one Down-arrow press, handled
// after this handler returns, takes the grid to its new-record row.
void BoundWindow::gridAdd()
{
    HandlerScope running;
    if (!attempt([&] { datPrimaryRS->moveLast(); }))
        return;
    if (!attempt([&] { grdDataGrid->setCurrentColumn(0); }))
        return;
    // The Down key is meant for the grid, so the grid needs the focus before the key is sent.
    grdDataGrid->setFocus();
    platform::sendKey(Qt::Key_Down);
}

void BoundWindow::cmdDelete_Click()
{
    HandlerScope running;
    // Tested before the question, so that the user is not asked about a record that does not
    // exist.
    if (!datPrimaryRS->isOpen() || !datPrimaryRS->recordset().hasCurrent())
        return;
    if (platform::showMessage(tr("Delete this record?"), platform::MessageButtons::YesNo) !=
        platform::MessageAnswer::Yes)
        return;
    attempt([&] { datPrimaryRS->deleteCurrent(); }, showDataError);
}

void BoundWindow::cmdRefresh_Click()
{
    HandlerScope running;
    attempt([&] { datPrimaryRS->refresh(); });
}

void BoundWindow::cmdUpdate_Click()
{
    HandlerScope running;
    attemptSave([&] { datPrimaryRS->updateRecord(); });
    attempt([&] { datPrimaryRS->moveToLastModified(); });
}

void BoundWindow::cmdClose_Click()
{
    platform::setMousePointer(platform::DefaultPointer);
    unload();
}

void BoundWindow::addFindBar(const QList<FindField>& fields, int leftTwips, int topTwips, int widthTwips)
{
    // The order of this list carries meaning: the bar's field number is an index into it, and in a
    // grid window find() also takes that index as the column number.
    findFields = fields;
    findBar = new FindBar(this);
    QStringList captions;
    for (const FindField& field : fields)
        captions << field.caption;
    findBar->setFields(captions);
    findBar->setGeometry(platform::twipsToPixels(leftTwips), platform::twipsToPixels(topTwips),
                         platform::twipsToPixels(widthTwips), findBar->sizeHint().height());
    findBar->onFind = [this](const FindBar::Request& request) { return find(request); };
}

// The search runs in SQL in the record set's order; in a grid the first field that matches
// becomes the current cell.
FindBar::Outcome BoundWindow::find(const FindBar::Request& request)
{
    QStringList fields;
    TextMatch match{request.text, request.matchCase, request.wholeField};
    for (qsizetype i = 0; i < findFields.size(); ++i) {
        // A negative field number searches all the fields, otherwise just the one with that index.
        if (request.field < 0 || request.field == i) {
            fields << findFields[i].field;
            // Amount fields are also compared with the stored spelling: where a comma is the
            // decimal separator, a typed "500,0" finds "500.0" there, but not in a plain text
            // field.
            if (findFields[i].amount)
                match.respelledFields << findFields[i].field;
        }
    }
    match.storedSpelling = amounttext::storedSpelling(request.text);
    const DataControl::FindResult result = datPrimaryRS->find(fields, match, request.backwards);
    // A search that did not run is kept apart from one that found nothing, so the bar is not told
    // that there is no match.
    if (!result.ran)
        return FindBar::Outcome::Stopped;
    if (!result.found)
        return FindBar::Outcome::NotFound;
    if (grdDataGrid) {
        // The record is found but not the field, so the same match is tried again on its values,
        // column by column. If columns 1 and 3 both match, column 1 becomes current.
        for (qsizetype column = 0; column < findFields.size(); ++column) {
            const bool searched = request.field < 0 || request.field == column;
            const int field = datPrimaryRS->recordset().fieldIndex(findFields[column].field);
            if (searched &&
                textMatches(datPrimaryRS->recordset().currentValue(field), match, findFields[column].field)) {
                attempt([&] { grdDataGrid->setCurrentColumn(static_cast<int>(column)); });
                break;
            }
        }
    }
    return result.found->wrapped ? FindBar::Outcome::FoundAfterWrapping : FindBar::Outcome::Found;
}

void BoundWindow::addShownRowsExport(const QString& table)
{
    // The grid must be set before this is called; without it no action is added.
    if (!grdDataGrid || !shownexport::available())
        return;
    exportedTable = table;
    auto* action = new QAction(tr("E&xport shown rows..."), this);
    action->setObjectName(QStringLiteral("mnuExportShown"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(tr("Writes the rows the list shows, filtered and sorted as shown, to a CSV file"));
    connect(action, &QAction::triggered, this, &BoundWindow::mnuExportShown_Click);
    addAction(action);
    QTableView* view = grdDataGrid->tableView();
    // The window holds the action for its shortcut; the view needs it too, because its context
    // menu is made from the view's own actions.
    view->addAction(action);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void BoundWindow::mnuExportShown_Click()
{
    HandlerScope running;
    if (!datPrimaryRS->isOpen())
        return;
    // What was typed into the grid is stored first, so that the file holds what the grid shows.
    datPrimaryRS->model()->commitEditor();
    // When the changed values cannot be stored, the export ends here, before the export window
    // opens.
    if (datPrimaryRS->hasChangedValues() && !attemptSave([&] { datPrimaryRS->storeChangedValues(); }))
        return;
    ShownRows rows;
    // The count is required before it is read, and a failure in either step leaves without
    // exporting.
    if (!attempt([&] {
            datPrimaryRS->requireRecordCount(); // every row is written
            rows = ShownRows{datPrimaryRS->connection().filePath(), exportedTable, datPrimaryRS->view(),
                             datPrimaryRS->recordset().recordCount()};
        }))
        return;
    shownexport::exportRows(rows, this);
}
