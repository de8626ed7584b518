#pragma once
// The view of the designers' field grid: a drop-down for the type, number
// boxes for size and decimals, check boxes for the flags, internal rows
// greyed, Tab and Enter moving on to the next cell, and a new row started
// in its first cell. The hidden Internal column is never shown.
#include <QTableView>

namespace mox {

class FieldGridModel;

class FieldGridView : public QTableView {
    Q_OBJECT
public:
    explicit FieldGridView(FieldGridModel* model, QWidget* parent = nullptr);

    FieldGridModel* fieldModel() const { return model_; }
    // The focused row, -1 when none.
    int focusedRow() const;
    // Appends an empty row and starts typing its name.
    int addField();
    // Stores what the open cell editor holds.
    void commitEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FieldGridModel* model_;
};

} // namespace mox
