#pragma once

#include "binding/findbar.h"
#include "platform/form.h"

class DataControl;
class DataGrid;
class QWidget;

// What the five bound windows share: the data control datPrimaryRS with its Error, Reposition and
// Validate handlers, Unload and Resize, and the standard buttons Add (of a grid window), Delete,
// Refresh, Update and Close. A window overrides the handlers it owns.
class BoundWindow : public platform::Form
{
    Q_OBJECT
public:
    enum class PositionCaption { Written, Unchanged };

    // Shown modal, the window's data controls report their own failures, whatever handler opened it.
    int showModal() override;

protected:
    // prefix: "Product: ", "Recipes: " or "Record: ".
    BoundWindow(const QString& positionPrefix, PositionCaption caption, QWidget* parent = nullptr);

    virtual void datPrimaryRS_Error(int dataErr, int& response);
    virtual void datPrimaryRS_Reposition();
    virtual void datPrimaryRS_Validate(int action, int& save);
    void Form_Unload(int& cancel) override;
    void Form_Resize() override;
    bool Form_Closing() override;

    void gridAdd();
    virtual void cmdDelete_Click();
    virtual void cmdRefresh_Click();
    virtual void cmdUpdate_Click();
    virtual void cmdClose_Click();

    // Closes a data control of this window on the way out. When its changed values cannot be
    // stored, the user chooses between going on editing (the default: false, the window stays)
    // and closing with the change lost (true). Asked each time, so a save that keeps failing
    // never traps the user in the window.
    static bool closeOrAsk(DataControl& control);

    // Writes the position caption: the prefix and the absolute position + 1 (0 with no record).
    void writePositionCaption();

    // Find in this window (Ctrl+F, F3, Shift+F3): the fields searched, for a grid window in the
    // order of its columns, with their captions; the bar lies over the place given, in twips
    // (left, top, width), above what is there, while it is open.
    struct FindField
    {
        QString field;
        QString caption;
        bool amount = false; // shown in the regional form, stored in the canonical one
    };
    void addFindBar(const QList<FindField>& fields, int leftTwips, int topTwips, int widthTwips);
    FindBar* findBar = nullptr;

    // Export shown rows (the grid's context menu, Ctrl+Shift+E): the rows of the table that the
    // grid shows, filtered and sorted as shown, through the export window. Offered only where the
    // program has set an exporter (see shownexport.h).
    void addShownRowsExport(const QString& table);
    void mnuExportShown_Click();

    DataControl* datPrimaryRS;
    DataGrid* grdDataGrid = nullptr; // grid windows only
    QWidget* picButtons = nullptr;

private:
    FindBar::Outcome find(const FindBar::Request& request);

    QList<FindField> findFields;
    QString exportedTable;
    QString positionPrefix;
    PositionCaption positionCaption;
};
