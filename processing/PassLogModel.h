#pragma once
// The lines of the pass log as the pass window's list shows them: the plain
// text as the display role, the markup to draw under HtmlRole, and the size
// the delegate measured for each line, kept so that a line is laid out once
// and adding a line never re-measures the lines before it.
//
// Lines only ever get appended, several at a time: the window hands over
// what arrived since its last repaint.
#include "PassLog.h"

#include <QAbstractListModel>
#include <QList>
#include <QSize>

namespace mox {

class PassLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int HtmlRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void append(const QList<LogLine>& lines);

    // A measurement, not data: remembered without telling the views, which
    // asked for it while laying the line out.
    void rememberSize(int row, QSize size) const;

private:
    struct Row {
        LogLine line;
        QSize size; // invalid until measured
    };
    mutable QList<Row> rows_;
};

} // namespace mox
