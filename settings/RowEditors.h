#pragma once
// Editors bound to the columns of a dataset's first row: each shows its
// column's value, and a change typed by the user puts the row in edit state
// with the new value in the row's buffer, to be saved by the window.
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace mox {

class Dataset;

class RowEditors : public QObject {
    Q_OBJECT
public:
    RowEditors(Dataset& row, QObject* parent = nullptr);

    // Text: shown without the blank padding of CHAR columns, limited to the
    // column's width; an emptied field stores null.
    void bindText(QLineEdit* editor, const QString& column);
    void bindNumber(QSpinBox* editor, const QString& column);
    // Item i of the list stores code i + 1; another code shows no item.
    void bindChoice(QComboBox* editor, const QString& column);
    // Stores 1 or 0; null shows unchecked.
    void bindCheck(QCheckBox* editor, const QString& column);

    // Shows the row's values (nothing when there is no row).
    void load();

private:
    void store(const QString& column, const QVariant& value);

    Dataset& row_;
    QList<std::function<void()>> loaders_;
    bool loading_ = false;
};

} // namespace mox
