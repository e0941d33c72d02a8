// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/ProtocolGridView.h"

#include "gui/DocumentController.h"

#include "gui/protocol/CurrentDialogs.h"

#include "core/model/ChangeStep.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/Currents.h"
#include "core/protocol/ProtocolAssembly.h"
#include "core/protocol/ProtocolGrid.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tesk::gui {

namespace {

// The electrode columns are taken as one contiguous run from gridcol::A to gridcol::N, so every
// column whose enum value lies between them counts as an electrode column.
bool isElectrodeColumn(int column) { return column >= gridcol::A && column <= gridcol::N; }

// Why the validation refused text in a cell of a row, for the status bar. It names the first
// fact about the document that breaks the column's rule, in the order the rule tests them.
QString rejectionReason(const Document& doc, Language lang, int column, const QString& typed)
{
    // Surrounding blanks are dropped before parsing. Text that ParseNumber cannot read yields a
    // value that isNoValue recognises.
    const QString text = typed.trimmed();
    const double number = ParseNumber(text.toStdString());
    if (isElectrodeColumn(column)) {
        if (isNoValue(number))
            return ProtocolGridView::tr("\"%1\" is not an electrode number").arg(text);
        // The electrode number is written with no decimals for the messages, so 12.0 reads as
        // "12".
        const QString name = QString::fromStdString(CompactNumber(number, 0, true));
        bool inCable = false, onProfile = false, switching = false;
        // One electrode number can match several cable entries. It counts as on the profile if any
        // match is on it, and as switching if any match is on the profile without ext set.
        for (const elecrec& e : doc.cableSet) {
            if (e.ind != number)
                continue;
            inCable = true;
            onProfile = onProfile || e.onProfile;
            switching = switching || (e.onProfile && !e.ext);
        }
        // The tests run in a fixed order: in the cable set, then on the profile, then switching
        // for M/N, then the KELx64 spacing rule. The first test that fails names the reason.
        if (!inCable)
            return ProtocolGridView::tr("Electrode %1 is not in the cable set").arg(name);
        if (!onProfile)
            return ProtocolGridView::tr("Electrode %1 is not on the active profile").arg(name);
        const bool receiver = column == gridcol::M || column == gridcol::N;
        if (receiver && !switching)
            return ProtocolGridView::tr("Electrode %1 is non-switching and cannot be M or N").arg(name);
        if (receiver && doc.switchingType == SwitchingType::Kelx64)
            return ProtocolGridView::tr("On KELx64, M and N must be an odd number of electrodes apart");
    } else if ((column == gridcol::Current || column == gridcol::Voltage) && isNoValue(number)) {
        return ProtocolGridView::tr("\"%1\" is not a number").arg(text);
    }
    // When no specific fact explains the refusal, the column is named by its current header. If
    // the header list is shorter than the column index, the bare column number is used instead.
    const std::vector<std::string> headers = measurementGridHeaders(doc, lang);
    const QString header = column >= 0 && column < static_cast<int>(headers.size())
                               ? QString::fromStdString(headers[static_cast<std::size_t>(column)])
                               : QString::number(column);
    return ProtocolGridView::tr("Column %1 does not accept \"%2\"").arg(header, text);
}

} // namespace

/// The grid's view of the document: one line per listed row, cells read from
/// the rows on demand.
class ProtocolGridModel : public QAbstractTableModel {
public:
    // m_wb is bound to the controller's workbench, so every read here sees the document as the
    // controller last changed it.
    ProtocolGridModel(DocumentController& controller, QObject* parent)
        : QAbstractTableModel(parent), m_controller(controller), m_wb(controller.workbench())
    {
    }

    // Set by ProtocolGridView to its changed(), which re-emits currentRowChanged when the selected
    // document row moved.
    std::function<void()> edited;            ///< called after an accepted edit or click
    /// The outcome of a cell edit: why it was refused, or "" when accepted.
    std::function<void(const QString&)> editStatus;
    // Combined with sortDescending in reload(). The header-click handler in the view changes both
    // before reloading.
    int sortColumn = gridcol::Number;        ///< lines ordered by this column; Number: protocol order
    bool sortDescending = false;
    // Filled by GridDelegate::editorEvent just before the base delegate toggles the check box.
    // setData can then tell a shift-click from a plain click.
    Qt::KeyboardModifiers clickModifiers{}; ///< of the check-box click being handled

    // Rebuilds the whole line list. gridRows picks the listed rows, and sortGridRows orders them
    // by the current sort settings. Cached typed texts and headers are dropped and reloaded inside
    // one model reset, so the view never sees a half-built state.
    void reload()
    {
        beginResetModel();
        m_rows = gridRows(m_wb.document);
        sortGridRows(m_wb.document, m_rows, sortColumn, sortDescending, syntheticVoltageSettings(m_wb.settings));
        m_texts.clear();
        loadHeaders();
        endResetModel();
    }
    /// Check boxes of every line changed.
    void selectionFlagsChanged()
    {
        // Only the Id column's check-state role is announced, because the selection flags live
        // only there. An empty grid emits nothing, since index(-1, …) would be invalid.
        if (!m_rows.empty())
            emit dataChanged(index(0, gridcol::Id), index(rowCount() - 1, gridcol::Id), {Qt::CheckStateRole});
    }
    // Linear search from a document row to its grid line. It returns -1 when the row is not
    // listed, for example when it was filtered out or sorted away.
    int lineOf(int row) const
    {
        auto it = std::find(m_rows.begin(), m_rows.end(), row);
        return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
    }
    /// The rows in grid order.
    const std::vector<int>& rows() const { return m_rows; }
    /// Lines from first to last drawn again (a current changed).
    void linesChanged()
    {
        // Covers every cell of every line, because a current change can touch rows anywhere in the
        // grid. The line list itself is not rebuilt.
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, gridcol::Count - 1));
    }
    // Maps a grid line to a document row. Any line outside the list gives -1, which every caller
    // treats as "no row".
    int rowAt(int line) const
    {
        return line >= 0 && line < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(line)] : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : gridcol::Count; }

    // Every role resolves the grid line to a document row first. A line with no row yields an
    // empty value for all roles.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = rowAt(index.row());
        if (row < 0)
            return {};
        const int column = index.column();
        // The Id column shows only a check box. It is checked exactly when the grid cell text for
        // that row is "1".
        if (role == Qt::CheckStateRole && column == gridcol::Id)
            return gridCellText(m_wb.document, row, column) == "1" ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        if (role == Qt::ToolTipRole) {
            if (!isElectrodeColumn(column))
                return {};
            // Maps the grid column to the measurement's electrode slot by its offset from
            // gridcol::A. For example, column M asks for slot col::A + (M − A). A negative result
            // or one beyond the cable set means no tooltip.
            const int e =
                m_wb.document.measurements[static_cast<std::size_t>(row)].electrode(col::A + column - gridcol::A);
            if (e < 0 || e >= static_cast<int>(m_wb.document.cableSet.size()))
                return {};
            const elecrec& el = m_wb.document.cableSet[static_cast<std::size_t>(e)];
            return QString::fromStdString("x " + CompactNumber(el.x, 0, true) + ", z " +
                                          CompactNumber(el.elev, 0, true));
        }
        // The limits are read afresh at each drawing.
        if (role == Qt::ForegroundRole && column == gridcol::SyntheticVoltage &&
            !gridSyntheticVoltageWithinLimits(m_wb.document, row, syntheticVoltageSettings(m_wb.settings)))
            return QColor(Qt::red);
        // Only display and edit text go past this point. The Id column never gets text, so its
        // check box stands alone.
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || column == gridcol::Id)
            return {};
        // A text typed into Profile or Weight is shown as typed until the next reload, rather than
        // as gridCellText would format it.
        if (auto it = m_texts.constFind(key(row, column)); it != m_texts.constEnd())
            return *it;
        if (column == gridcol::SyntheticVoltage)
            return QString::fromStdString(gridCellText(m_wb.document, row, column, syntheticVoltageSettings(m_wb.settings)));
        return QString::fromStdString(gridCellText(m_wb.document, row, column));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_headers.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_headers[static_cast<std::size_t>(section)];
        // Only the apparent-resistivity and chargeability headers get the symbol font. All other
        // headers use the view's font.
        if (role == Qt::FontRole && (section == gridcol::AppRes || section == gridcol::Chargeability)) {
            // Drawn in the symbol font, so "ra" and "ha" read as rho-a and eta-a.
            QFont symbol(QStringLiteral("Symbol"));
            return symbol;
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Every listed cell can be selected. Editability is granted per column below, and the Id
        // column is made checkable instead.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const int row = rowAt(index.row());
        if (row < 0)
            return f;
        switch (index.column()) {
        case gridcol::Id:
            return f | Qt::ItemIsUserCheckable;
        case gridcol::A:
        case gridcol::B:
        case gridcol::M:
        case gridcol::N:
        case gridcol::Profile:
        case gridcol::Weight:
            return f | Qt::ItemIsEditable;
        case gridcol::Current:
            // The current cell can be edited only where gridCurrentListOffered allows the current
            // list for that row.
            return gridCurrentListOffered(m_wb.document, row) ? f | Qt::ItemIsEditable : f;
        case gridcol::Voltage:
            // Uses the flag cached by loadHeaders(), so it changes only after a reload or an
            // accepted edit.
            return m_voltageEditable ? f | Qt::ItemIsEditable : f;
        default:
            return f;
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const int row = rowAt(index.row());
        if (row < 0)
            return false;
        const int column = index.column();
        if (column == gridcol::Id) {
            if (role != Qt::CheckStateRole)
                return false;
            // The controller runs the flag change as a Values change. The shift state from the
            // click is passed on so setSelectionFlag can treat shift-clicks on its own.
            const bool checked = value.toInt() == Qt::Checked;
            const bool shift = clickModifiers.testFlag(Qt::ShiftModifier);
            m_controller.run(
                Change::Values, [&](Document& d) { setSelectionFlag(d, row, checked, shift); }, QObject::parent());
            selectionFlagsChanged();
            if (edited)
                edited();
            return true;
        }
        if (role != Qt::EditRole)
            return false;
        const QString text = value.toString();
        // An accepted edit places and classifies what it changed itself.
        bool accepted = false;
        // ValidateCellEdit both checks and applies the edit. The callback reports Change::Values
        // only when it accepted, and Change::None leaves the document as it was.
        m_controller.runChecked(
            [&](Document& d) {
                accepted = ValidateCellEdit(d, row, column, text.toStdString());
                return accepted ? Change::Values : Change::None;
            },
            QObject::parent());
        if (!accepted) {
            // The reason is built from the document after the refused edit, so it reflects the
            // same state the validator saw.
            if (editStatus)
                editStatus(rejectionReason(m_wb.document, m_wb.language, column, text));
            return false; // the view keeps showing the old text
        }
        // An empty status clears any earlier refusal message.
        if (editStatus)
            editStatus(QString());
        if (column == gridcol::Profile || column == gridcol::Weight)
            m_texts.insert(key(row, column), text);
        // The whole line is announced, not just the edited cell, because an accepted edit can
        // change other cells of the same row.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), gridcol::Count - 1));
        // Headers and the voltage-editable flag can depend on the data. They are recomputed after
        // each accepted edit, and the header change is signalled only when a header text differs.
        std::vector<QString> before = m_headers;
        loadHeaders();
        if (before != m_headers)
            emit headerDataChanged(Qt::Horizontal, 0, gridcol::Count - 1);
        if (edited)
            edited();
        return true;
    }

private:
    // Packs the row above the low 8 bits and the column into them. For example, row 3, column 5
    // gives (3 << 8) | 5 = 773. Keys stay distinct only while the column is below 256.
    static quint64 key(int row, int column) { return (static_cast<quint64>(row) << 8) | static_cast<quint64>(column); }
    void loadHeaders()
    {
        m_headers.clear();
        for (const std::string& h : measurementGridHeaders(m_wb.document, m_wb.language))
            m_headers.push_back(QString::fromStdString(h));
        // Kept with the header that names the column: asking per cell scanned every row at each paint.
        m_voltageEditable = voltageColumnEditable(m_wb.document);
    }

    DocumentController& m_controller;
    const Workbench& m_wb;
    std::vector<int> m_rows;
    std::vector<QString> m_headers;
    bool m_voltageEditable = false;
    // Cleared by reload(), so typed texts last only until the line list is rebuilt.
    QHash<quint64, QString> m_texts; ///< texts typed into the grid-only columns
};

namespace {

// The "I, mA" drop-down list, and the modifiers of check-box clicks.
class GridDelegate : public QStyledItemDelegate {
public:
    // Holds the model so editorEvent can hand it the mouse modifiers. Reads the current choices
    // from the workbench each time an editor opens.
    GridDelegate(const Workbench& wb, ProtocolGridModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_wb(wb), m_model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the current column gets a drop-down list. Every other editable column uses the
        // default line editor.
        if (index.column() != gridcol::Current)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName("currentList");
        // The list is rebuilt from the document for every edit, so it follows changes to the
        // current table.
        for (const std::string& c : gridCurrentChoices(m_wb.document))
            box->addItem(QString::fromStdString(c));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Recorded on both press and release, so the modifiers are fresh when the base class
        // toggles the check box and calls setData.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)
            m_model->clickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    const Workbench& m_wb;
    ProtocolGridModel* m_model;
};

} // namespace

ProtocolGridView::ProtocolGridView(DocumentController& controller, QWidget* parent, GeneratorProvider generator)
    : QWidget(parent), m_controller(controller), m_wb(controller.workbench()), m_generator(std::move(generator))
{
    setObjectName("ProtocolGridView");
    // The default message sink is an information box. showMessage sends every refusal message
    // through m_message.
    m_message = [this](const QString& text) { QMessageBox::information(this, QString(), text); };

    m_model = new ProtocolGridModel(controller, this);
    // Edits and check-box clicks in the model report back through these callbacks. The status text
    // leaves the view as the editStatus signal.
    m_model->edited = [this] { changed(); };
    m_model->editStatus = [this](const QString& text) { emit editStatus(text); };
    m_grid = new QTableView(this);
    m_grid->setObjectName("AdvStringGrid1");
    m_grid->setModel(m_model);
    // The delegate is parented to the table view, so it is deleted with it.
    m_grid->setItemDelegate(new GridDelegate(m_wb, m_model, m_grid));
    m_grid->verticalHeader()->hide();
    // Fixed line height keeps scrolling through 100 000 rows cheap.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a few pixels taller than the font's line height.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setDefaultSectionSize(56);
    // Geometric factors and measured values need more room than electrode numbers.
    for (int c = 7; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, 84);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, the edit key or any typed key.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);

    // A double click on a listed chargeability cell asks for the decay of that document row.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = m_model->rowAt(index.row());
        if (index.column() == gridcol::Chargeability && row >= 0)
            emit decayRequested(row);
    });
    // Emits only when the document row under the cursor differs from the last one reported. Moving
    // between columns of one line stays silent.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int row = currentRow();
        if (row != m_lastRow) {
            m_lastRow = row;
            emit currentRowChanged(row);
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    // A header click in "ID": left selects every row, right clears every row.
    auto allFlags = [this](int section, bool selected) {
        if (section != gridcol::Id)
            return;
        m_controller.run(
            Change::Values, [selected](Document& d) { setAllSelectionFlags(d, selected); }, this);
        m_model->selectionFlagsChanged();
        changed();
    };
    // A header click sorts by its column (again: the other way); the order holds
    // through every refill, undo included. The check-box header selects instead.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, allFlags](int section) {
        if (section == gridcol::Id) {
            allFlags(section, true);
            return;
        }
        const int row = currentRow();
        // Clicking the column already sorted flips the direction. Clicking any other column starts
        // ascending. For example, the first click on Weight sorts ascending, the second descending
        // and the third ascending again.
        m_model->sortDescending = section == m_model->sortColumn && !m_model->sortDescending;
        m_model->sortColumn = section;
        // The Number column means protocol order, so no sort arrow is shown for it.
        m_grid->horizontalHeader()->setSortIndicatorShown(section != gridcol::Number);
        m_grid->horizontalHeader()->setSortIndicator(section, m_model->sortDescending ? Qt::DescendingOrder
                                                                                      : Qt::AscendingOrder);
        m_model->reload();
        // The document row that was current before the reorder is looked up in the new order and
        // made current again.
        showRow(row);
    });
    connect(m_grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this, allFlags](const QPoint& pos) { allFlags(m_grid->horizontalHeader()->logicalIndexAt(pos), false); });

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_grid->indexAt(pos);
        // The current menu opens only over the current column, and only where currentMenuOffered
        // allows it for that row and edition.
        if (index.column() != gridcol::Current)
            return;
        const int row = m_model->rowAt(index.row());
        if (!currentMenuOffered(m_wb.document, row, m_edition))
            return;
        // Remembers the grid line, not the document row. The "below" commands count from this line
        // in grid order.
        m_menuLine = index.row();
        currentMenu()->popup(m_grid->viewport()->mapToGlobal(pos));
    });
    // Returns the chosen list index, or nothing when the dialog is cancelled. Because it is a
    // replaceable function, setCurrentForClickedPair checks it before calling.
    m_chooseCurrent = [this](const std::vector<std::string>& items, int preset) -> std::optional<int> {
        SelectCurrentDialog dialog(items, preset, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosen();
    };

    // The same AddArrays path serves both actions. true replaces the protocol, and false adds to
    // it.
    m_createAction = makeAction(tr("Create new protocol"), "CreateProtocolAction", [this] { addArrays(true); });
    m_addArrayAction = makeAction(tr("Add array to protocol"), "AddArrayAction", [this] { addArrays(false); });
    m_addRecordAction = makeAction(tr("Add record to protocol"), "AddRecordAction", [this] { insertRecord(); });
    m_sortProtocolAction = makeAction(tr("Sort protocol"), "SortProtocolAction", [this] { sortDatum(); });
    m_sortDatumAction = makeAction(tr("Sort datum"), "SortDatumAction", [this] { sortDatum(); });
    // Ctrl+S saves, as everywhere.
    m_sortDatumAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_reciprocalsAction =
        makeAction(tr("Add reciprocal measurements"), "AddReciprocalsAction", [this] { addReciprocals(); });
    m_repeatsAction = makeAction(tr("Assign repeated measurements"), "AssignRepeatsAction", [this] { assignRepeats(); });
    m_combineSumAction = makeAction(QStringLiteral("AMN+BMN->AMNB"), "CombineSumAction", [this] { combine(true); });
    m_combineDifferenceAction =
        makeAction(QStringLiteral("AMN+BMN->AMNA"), "CombineDifferenceAction", [this] { combine(false); });
    m_setCurrentsAction = makeAction(tr("Set currents"), "SetCurrentsAction", [this] { editCurrentsByPair(); });

    refresh();
}

ProtocolGridView::~ProtocolGridView() = default;

QAction* ProtocolGridView::makeAction(const QString& caption, const char* name, std::function<void()> run)
{
    // Each action is parented to the view, which owns it. The callback is moved into the slot so
    // it lives as long as the connection.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

QList<QAction*> ProtocolGridView::protocolMenuActions() const
{
    // The create, combine and set-currents actions are not part of this list.
    return {m_addArrayAction, m_addRecordAction, m_sortProtocolAction, m_sortDatumAction, m_reciprocalsAction,
            m_repeatsAction};
}

QMenu* ProtocolGridView::currentMenu()
{
    // The menu is built on first use and then reused for the life of the view.
    if (m_currentMenu)
        return m_currentMenu;
    m_currentMenu = new QMenu(this);
    m_currentMenu->setObjectName("CurrentMenu");
    auto add = [this](const QString& text, const char* name, std::function<void()> run) {
        QAction* a = m_currentMenu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    };
    add(tr("Set current to AB"), "SetCurrentToAB", [this] { setCurrentForClickedPair(); });
    add(tr("Increase the current for all selected"), "IncreaseSelected", [this] { stepCurrents(+1, true); });
    add(tr("Decrease the current for all selected"), "DecreaseSelected", [this] { stepCurrents(-1, true); });
    add(tr("Increase the current for all measurements below"), "IncreaseBelow", [this] { stepCurrents(+1, false); });
    add(tr("Decrease the current for all measurements below"), "DecreaseBelow", [this] { stepCurrents(-1, false); });
    return m_currentMenu;
}

// Sets only the line the current-menu commands act on. It does not show the menu.
void ProtocolGridView::openCurrentMenuAt(int line) { m_menuLine = line; }

void ProtocolGridView::stepCurrents(int step, bool selected)
{
    int changedRows = 0;
    // The "selected" commands place rows again even when no index moved.
    m_controller.runChecked(
        [&](Document& d) {
            // "Selected" steps every selected row. Otherwise the step applies to the rows listed
            // from the menu line down, in the grid's present order.
            changedRows =
                selected ? StepSelectedCurrents(d, step) : StepCurrentsBelow(d, m_model->rows(), m_menuLine, step);
            return changedRows > 0 || selected ? Change::Values : Change::None;
        },
        this);
    // The "selected" commands place rows again even when no index moved.
    if (changedRows > 0 || selected)
        currentsChanged();
}

void ProtocolGridView::setCurrentForClickedPair()
{
    // Uses the line stored when the menu opened. A line that no longer maps to a row cancels the
    // command.
    const int row = m_model->rowAt(m_menuLine);
    if (row < 0 || !m_chooseCurrent)
        return;
    // The pictures mark the pair's measurements while the window is open.
    emit sourcePairEditing(row);
    const std::optional<int> chosen =
        m_chooseCurrent(sourcePairCurrentChoices(m_wb.document), sourcePairCurrentPreset(m_wb.document, row));
    // The marking is cleared whether or not a current was chosen.
    emit sourcePairEditing(-1);
    if (!chosen)
        return;
    int set = 0;
    m_controller.runChecked(
        [&](Document& d) {
            // The chosen list index is applied to every row of the clicked row's source pair.
            // Nothing is recorded when no row changed.
            set = SetCurrentForSourcePair(d, row, *chosen);
            return set > 0 ? Change::Values : Change::None;
        },
        this);
    if (set > 0)
        currentsChanged();
}

void ProtocolGridView::editCurrentsByPair()
{
    CurrentPairsDialog dialog(m_controller, this);
    // A hook, when set, runs the dialog instead of exec().
    if (m_pairsDialogHook)
        m_pairsDialogHook(dialog);
    else
        dialog.exec();
    // done() is called even after exec() has returned, so closing paths that skipped it still
    // apply the currents.
    dialog.done(QDialog::Accepted); // applies once, if the window was not closed yet
    if (dialog.rowsChanged() > 0)
        currentsChanged();
}

void ProtocolGridView::currentsChanged()
{
    // Currents change cell texts in place without changing which rows are listed, so a redraw is
    // enough and no reload is needed.
    m_model->linesChanged();
    changed();
}

int ProtocolGridView::currentRow() const { return m_model->rowAt(m_grid->currentIndex().row()); }

int ProtocolGridView::rowAtLine(int line) const { return m_model->rowAt(line); }

void ProtocolGridView::refresh()
{
    // The same grid line and column are made current again after the reload. This may be a
    // different document row if the order or count changed. A line past the new end leaves no
    // current cell.
    const QModelIndex current = m_grid->currentIndex();
    m_model->reload();
    if (current.isValid() && current.row() < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(current.row(), current.column()));
    const int row = currentRow();
    if (row != m_lastRow) {
        m_lastRow = row;
        emit currentRowChanged(row);
    }
}

void ProtocolGridView::showRow(int row)
{
    const int line = m_model->lineOf(row);
    if (line < 0)
        return;
    // Keeps the column the user was in, or starts at the first electrode column when nothing is
    // current.
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : gridcol::A;
    m_grid->setCurrentIndex(m_model->index(line, column));
    m_grid->scrollTo(m_grid->currentIndex());
}

void ProtocolGridView::changed()
{
    const int row = currentRow();
    if (row != m_lastRow) {
        m_lastRow = row;
        emit currentRowChanged(row);
    }
}

void ProtocolGridView::showMessage(MsgId id)
{
    if (m_message) {
        // message() gives UTF-8 text for the workbench language. Its exact length is passed, so no
        // terminator is needed.
        const std::string_view text = message(id, m_wb.language);
        m_message(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void ProtocolGridView::addArrays(bool replace)
{
    // The provider is asked for a generator at each use. With no provider or no generator, the
    // command does nothing.
    ArrayGenerator* generator = m_generator ? m_generator() : nullptr;
    if (!generator)
        return;
    AddArraysResult result;
    // The settings are copied before the document change runs, and the copy is what AddArrays
    // reads.
    const Settings settings = m_wb.settings;
    m_controller.runChecked(
        [&](Document& d) {
            result = AddArrays(d, settings, *generator, replace);
            // A result carrying a message means nothing was added. It is reported as Change::None
            // and the message is shown instead of refreshing.
            return result.message ? Change::None : Change::Rows;
        },
        this);
    if (result.message) {
        showMessage(*result.message);
        return;
    }
    refresh();
    changed();
}

void ProtocolGridView::insertRecord()
{
    const int row = currentRow();
    InsertRecordResult result;
    m_controller.runChecked(
        [&](Document& d) {
            // With a current row the record is inserted relative to it. With none, InsertRecord
            // gets no position.
            result = InsertRecord(d, row >= 0 ? std::optional<int>(row) : std::nullopt);
            return result.message ? Change::None : Change::Rows;
        },
        this);
    if (result.message) {
        showMessage(*result.message);
        return;
    }
    refresh();
    // If the grid had no current cell, for example because it was empty, the first line becomes
    // current once rows exist.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, gridcol::A));
    changed();
}

void ProtocolGridView::sortDatum()
{
    // Sorting is always recorded as a row change, and the grid is refilled in its own sort order
    // afterwards.
    m_controller.run(
        Change::Rows, [](Document& d) { SortDatum(d); }, this);
    refresh();
    changed();
}

void ProtocolGridView::addReciprocals()
{
    ReciprocalsResult result;
    m_controller.runChecked(
        [&](Document& d) {
            result = AddReciprocals(d);
            return result.message ? Change::None : Change::Rows;
        },
        this);
    if (result.message) {
        showMessage(*result.message);
        return;
    }
    refresh();
    changed();
}

void ProtocolGridView::assignRepeats()
{
    m_controller.run(
        Change::Rows, [criteria = m_wb.errorCriteria()](Document& d) { AssignRepeats(d, criteria); }, this);
    refresh();
    changed();
}

void ProtocolGridView::combine(bool sum)
{
    // sum chooses CombineMode::Sum (AMNB). Otherwise CombineMode::Difference (AMNA) is used.
    m_controller.run(
        Change::Rows, [sum](Document& d) { CombinePoleDipoles(d, sum ? CombineMode::Sum : CombineMode::Difference); },
        this);
    refresh();
    changed();
}

} // namespace tesk::gui
