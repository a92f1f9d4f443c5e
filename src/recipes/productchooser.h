#pragma once

#include <QDialog>
#include <QString>

class Database;
class QLabel;
class QLineEdit;
class QListWidget;

// Chooses by hand the product bought for an ingredient: a box for the name and below it the
// bought products whose name begins with what is typed, shown while typing (from the name index,
// a few at a time, however many products the file holds). Up and Down go through the list, Enter
// takes the name in the box. The name is read as the costing's matching reads names (case,
// accents, a plural -s or -es: "onion" stands for "Onions"); one that names no bought product is
// refused, the dialog stays open with what was typed. An empty box goes back to matching by name.
//     ProductChooser chooser(database, ingredientName, currentProduct, this);
//     if (chooser.exec() == QDialog::Accepted) ... chooser.chosenProduct() ...
class ProductChooser : public QDialog
{
    Q_OBJECT
public:
    ProductChooser(const Database& database, const QString& ingredientName, const QString& current,
                   QWidget* parent = nullptr);

    // The product's name as stored (its latest purchase's), empty to match by name again.
    QString chosenProduct() const { return chosen; }

    // How many names the list shows at most.
    static constexpr int namesShown = 50;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNamesFor(const QString& typed);

    const Database& database;
    bool offered; // the name index is there to answer the type-ahead
    QString chosen;
    QLineEdit* txtProduct;
    QListWidget* lstProducts;
    QLabel* lblNames;
};
