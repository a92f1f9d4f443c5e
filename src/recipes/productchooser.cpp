/*
 * Offers bought products that match what is typed and gives back the one settled on. Typing
 * refills the list, while moving in the list fills the box, so the box holds the candidate name
 * whichever way it was found. Accepting looks that name up in the database and closes the dialog
 * once a product is found or the box is empty. A caller reads the result after the dialog was
 * accepted.
 */
#include "recipes/productchooser.h"

#include "costing/recipecosting.h"
#include "data/dataerror.h"
#include "platform/messagebox.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The database is held by reference and queried again while typing and on accepting, so it must
// outlive the dialog.
ProductChooser::ProductChooser(const Database& database, const QString& ingredientName,
                               const QString& current, QWidget* parent)
    : QDialog(parent), database(database), offered(costing::hasNameIndex(database))
{
    setObjectName(QStringLiteral("ProductChooser"));
    setWindowTitle(QStringLiteral("Choose product"));

    auto* prompt =
        new QLabel(QStringLiteral("&Product bought for \"%1\" (leave empty to match by name again):")
                       .arg(ingredientName));
    prompt->setWordWrap(true);
    txtProduct = new QLineEdit(current);
    txtProduct->setObjectName(QStringLiteral("txtProduct"));
    prompt->setBuddy(txtProduct);
    lblNames = new QLabel(QStringLiteral("Products &bought:"));
    lblNames->setObjectName(QStringLiteral("lblNames"));
    lstProducts = new QListWidget;
    lstProducts->setObjectName(QStringLiteral("lstProducts"));
    lstProducts->setAccessibleName(QStringLiteral("Products bought"));
    lblNames->setBuddy(lstProducts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(txtProduct);
    layout->addWidget(lblNames);
    layout->addWidget(lstProducts);
    layout->addWidget(buttons);
    resize(420, 360);

    connect(buttons, &QDialogButtonBox::accepted, this, &ProductChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProductChooser::reject);
    // textEdited is emitted for the user's edits but not for setText. A name copied from the list
    // into the box therefore does not refill the list under the user who is going through it.
    connect(txtProduct, &QLineEdit::textEdited, this, &ProductChooser::showNamesFor);
    // A name gone through with the keys or clicked is the one in the box; a double click takes it.
    connect(lstProducts, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty())
            txtProduct->setText(name);
    });
    connect(lstProducts, &QListWidget::itemActivated, this, &ProductChooser::accept);
    txtProduct->installEventFilter(this);
    txtProduct->selectAll();
    txtProduct->setFocus();
    if (!offered)
        lblNames->setText(QStringLiteral("The products are not listed while their names are not indexed "
                                         "(a file that can only be read): type the name."));
    showNamesFor(current);
}

// The first names of the key range, on the GUI thread: the index answers in well under a
// millisecond however many products there are.
void ProductChooser::showNamesFor(const QString& typed)
{
    if (!offered)
        return;
    QStringList names;
    try {
        names = costing::productNamesStartingWith(database, typed, namesShown);
    } catch (const DataError&) {
        // The list is a help to typing: without it the name typed is still read.
    }
    const QSignalBlocker quiet(lstProducts); // the box keeps what is typed
    lstProducts->clear();
    lstProducts->addItems(names);
}

bool ProductChooser::eventFilter(QObject* watched, QEvent* event)
{
    // The box keeps the focus while Up and Down move through the list. With no current row,
    // currentRow is -1, so either key selects row 0; at the last of 50 names, Down stays on row
    // 49.
    if (watched == txtProduct && event->type() == QEvent::KeyPress && lstProducts->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int row = lstProducts->currentRow();
            const int next =
                key == Qt::Key_Down ? std::min(row + 1, lstProducts->count() - 1) : std::max(row - 1, 0);
            // This emits currentTextChanged, and the constructor's handler puts the name in the
            // box.
            lstProducts->setCurrentRow(next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProductChooser::accept()
{
    const QString typed = txtProduct->text().trimmed();
    if (typed.isEmpty()) {
        chosen.clear();
        QDialog::accept();
        return;
    }
    try {
        const auto product = costing::productNamed(database, typed);
        if (!product) {
            platform::showMessage(QStringLiteral("No product named \"%1\" was bought.").arg(typed));
            txtProduct->setFocus();
            return;
        }
        // The stored spelling is kept rather than the typed one: "onion" may give "Onions". A
        // refused name or a failed read returns earlier, leaving chosen as it was and the dialog
        // open.
        chosen = product->name;
    } catch (const DataError& error) {
        platform::showMessage(QStringLiteral("The products could not be read: %1").arg(error.text));
        return;
    }
    QDialog::accept();
}
