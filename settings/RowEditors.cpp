/*
 * Binds editor widgets to columns of row 0 of a Dataset. Each bind connects the widget's change
 * signal to store() and adds a loader that copies the column into the widget. load() runs every
 * loader with loading_ set, so the signals those loaders fire are not written back into the row.
 */
#include "RowEditors.h"

#include "Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace mox {

RowEditors::RowEditors(Dataset& row, QObject* parent) : QObject(parent), row_(row) {}

void RowEditors::store(const QString& column, const QVariant& value)
{
    // With no row there is nothing to edit, so the value is dropped.
    if (loading_ || row_.rowCount() == 0)
        return;
    try {
        // The first change puts row 0 in edit state; later changes reuse that edit.
        if (row_.state() == Dataset::State::Browse)
            row_.edit(0);
        row_.setFieldValue(column, value);
    } catch (...) {
        // The row is not editable (closed or gone): the typed value simply
        // is not stored, as with a save that fails.
    }
}

void RowEditors::bindText(QLineEdit* editor, const QString& column)
{
    const int index = row_.fieldIndex(column);
    // A missing column or a length of 0 leaves the editor's own limit in place.
    if (index >= 0 && row_.columns().at(index).length > 0)
        editor->setMaxLength(static_cast<int>(row_.columns().at(index).length));
    connect(editor, &QLineEdit::textEdited, this, [this, column](const QString& text) {
        store(column, text.isEmpty() ? QVariant() : QVariant(text));
    });
    loaders_.append([this, editor, column] {
        editor->setText(row_.value(0, column).toString().trimmed());
    });
}

void RowEditors::bindNumber(QSpinBox* editor, const QString& column)
{
    connect(editor, &QSpinBox::valueChanged, this, [this, column](int value) { store(column, value); });
    loaders_.append([this, editor, column] {
        const QVariant v = row_.value(0, column);
        // A null column shows the spin box's minimum.
        editor->setValue(v.isNull() ? editor->minimum() : v.toInt());
    });
}

void RowEditors::bindChoice(QComboBox* editor, const QString& column)
{
    connect(editor, &QComboBox::currentIndexChanged, this, [this, column](int index) {
        if (index >= 0)
            store(column, index + 1);
    });
    loaders_.append([this, editor, column] {
        const QVariant v = row_.value(0, column);
        // Codes are 1-based, so code 3 selects item 2. Null, 0 or a code past the last item
        // selects none, and the resulting index -1 is not stored.
        const int index = v.isNull() ? -1 : v.toInt() - 1;
        editor->setCurrentIndex(index >= 0 && index < editor->count() ? index : -1);
    });
}

void RowEditors::bindCheck(QCheckBox* editor, const QString& column)
{
    connect(editor, &QCheckBox::toggled, this, [this, column](bool on) { store(column, on ? 1 : 0); });
    loaders_.append([this, editor, column] { editor->setChecked(row_.value(0, column).toInt() != 0); });
}

void RowEditors::load()
{
    if (row_.rowCount() == 0)
        return;
    loading_ = true;
    for (const auto& loader : loaders_)
        loader();
    loading_ = false;
}

} // namespace mox
