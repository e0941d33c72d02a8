// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/TableImportWindow.h"
#include "gui/QtText.h"

#include "core/numeric/Codepage.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::gui {

namespace {

// Grid rows 0 and 1 hold each column's type and unit; data lines begin at row 2.
constexpr int TypeRow = 0;
constexpr int UnitRow = 1;

// Returns the position of name in importColumnTypes(); a name not in the list counts as index 0.
int typeIndex(const std::string& name)
{
    const auto& types = importColumnTypes();
    const auto t = std::find(types.begin(), types.end(), name);
    return t == types.end() ? 0 : static_cast<int>(t - types.begin());
}

} // namespace

// The core grid as a table: no copy of the cells, so a sheet of 100 000 lines shows at once.
class ImportGridModel : public QAbstractTableModel {
public:
    // Holds a reference to the window's grid and reads cells on demand, so changes made to the
    // grid outside setData need reload().
    explicit ImportGridModel(ImportGrid& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

    // A reset with nothing in between: the grid has already changed, and the views ask again for
    // the counts and every cell.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid.rows(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid.columns(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int r = index.row(), c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Cells are kept as cp1251 bytes and converted to UTF-8 each time they are asked for.
            return QString::fromStdString(cp1251ToUtf8(m_grid.cells[static_cast<size_t>(r)][static_cast<size_t>(c)]));
        case Qt::BackgroundRole:
            // The later rule wins: header rows yellow, then the start line green, the end line red.
            if (r == m_grid.endLine)
                return QColor(Qt::red);
            // Example: an end line on row 1 shows that unit row red rather than yellow, and a line
            // that is both start and end is red.
            if (r == m_grid.startLine)
                return QColor(Qt::green);
            if (r <= UnitRow)
                return QColor(Qt::yellow);
            return {};
        case Qt::UserRole: // the drop-down items of an editable cell
            // Row 0 lists all column types. The unit row lists the units of the type now in that
            // column, read from its type cell.
            if (r == TypeRow)
                return toQt(importColumnTypes());
            return toQt(importColumnUnits(static_cast<ImportColumnType>(typeIndex(
                m_grid.cells[TypeRow][static_cast<size_t>(c)]))));
        default:
            return {};
        }
    }

    // Column 0 is never editable. The type cell is editable in every other column, and the unit
    // cell only when the column's type has a non-zero index. Example: a column whose type cell
    // names types[0], or an unknown name, has a read-only unit.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const int r = index.row(), c = index.column();
        if (c >= 1 && (r == TypeRow || (r == UnitRow && typeIndex(m_grid.cells[TypeRow][static_cast<size_t>(c)]) != 0)))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Flags are checked again so that calls from code follow the same rules as the editor.
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        const std::string text = value.toString().toStdString();
        if (index.row() == TypeRow) {
            const auto& types = importColumnTypes();
            const auto t = std::find(types.begin(), types.end(), text);
            // Only names from importColumnTypes() are accepted.
            if (t == types.end())
                return false;
            m_grid.setType(index.column(), static_cast<ImportColumnType>(t - types.begin()));
            // The unit cell is signalled too, because its drop-down list and editability depend on
            // the type.
            emit dataChanged(this->index(TypeRow, index.column()), this->index(UnitRow, index.column()));
            return true;
        }
        // A unit refused by the grid leaves the cell unchanged and emits nothing.
        if (!m_grid.setUnit(index.column(), text))
            return false;
        emit dataChanged(index, index);
        return true;
    }

private:
    ImportGrid& m_grid;
};

namespace {

// Drop-down lists without free text for the type and unit cells.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A non-editable combo box, so only the listed items can be chosen.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName("ImportChoiceBox");
        box->addItems(index.data(Qt::UserRole).toStringList());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // A cell text not in the list (findText gives -1) selects the first item.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // An entry that setData refuses is dropped silently.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

// A press on a data line selects whole lines, a press on the type or unit row single cells.
class SelectionModeSwitch : public QObject {
public:
    explicit SelectionModeSwitch(QTableView* view) : QObject(view), m_view(view) {}
    // Installed on the viewport, which receives the presses. The behaviour is set before the view
    // handles the press, and returning false lets the press through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            // rowAt gives -1 below the last line, which falls to single-cell selection.
            const int row = m_view->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
            m_view->setSelectionBehavior(row > UnitRow ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
        }
        return false;
    }

private:
    QTableView* m_view;
};

} // namespace

TableImportWindow::TableImportWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("Texpdfrm");
    setWindowTitle(tr("Export text data"));
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto button = [&](QToolButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        tools->addWidget(b);
    };
    button(m_ok, "OkButton", tr("OK"), tr("Import data"));
    button(m_start, "StartButton", tr("Start"), tr("Set start line of data"));
    button(m_end, "EndButton", tr("End"), tr("Set end line of data"));
    tools->addStretch();
    layout->addLayout(tools);

    m_view = new QTableView(this);
    m_view->setObjectName("AdvStringGrid1");
    m_view->setToolTip(tr("Select column headers  in first row"));
    m_model = new ImportGridModel(m_grid, this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ChoiceDelegate(m_view));
    // A single click only selects. Editing starts on a second click of a selected cell, a double
    // click or the edit key.
    m_view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(20);
    // Presses go to the viewport, not the view, so the filter sits there.
    m_view->viewport()->installEventFilter(new SelectionModeSwitch(m_view));
    layout->addWidget(m_view);

    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_start, &QToolButton::clicked, this, [this] {
        // Start takes only data lines (row 2 and below), while End also takes the unit row. With
        // no current cell the line is -1 and nothing changes. Example: a current cell on row 1
        // moves the end line there but leaves the start line alone.
        if (currentLine() >= 2) {
            m_grid.startLine = currentLine();
            // The colours come from BackgroundRole and no dataChanged is sent, so the viewport is
            // repainted directly.
            m_view->viewport()->update();
        }
    });
    connect(m_end, &QToolButton::clicked, this, [this] {
        if (currentLine() >= 1) {
            m_grid.endLine = currentLine();
            m_view->viewport()->update();
        }
    });
}

void TableImportWindow::reload() { m_model->reload(); }

int TableImportWindow::currentLine() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

} // namespace tesk::gui
