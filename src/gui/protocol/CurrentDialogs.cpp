// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/CurrentDialogs.h"

#include "gui/DocumentController.h"

#include "core/protocol/ProtocolGrid.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

QString toQt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The current column's drop-down list; the other columns are read only.
class PairCurrentDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the dialog, so it is deleted with it. It reads and writes the
    // dialog's pairs rather than the table model.
    PairCurrentDelegate(const Document& doc, CurrentPairsDialog* dialog)
        : QStyledItemDelegate(dialog), m_doc(doc), m_dialog(dialog)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName("pairCurrentList");
        for (const std::string& c : gridCurrentChoices(m_doc))
            box->addItem(toQt(c));
        // The list starts on the pair's stored current. Its order is that of gridCurrentChoices,
        // whose index setCurrent checks against currentsTable.
        const int current = m_dialog->pairs()[static_cast<size_t>(index.row())].currentIndex;
        box->setCurrentIndex(current);
        // A choice takes effect at once, so closing the window never loses it.
        auto* self = const_cast<PairCurrentDelegate*>(this);
        connect(box, &QComboBox::activated, self, [self, box] {
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }
    // Left empty because createEditor has already selected the pair's current.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The choice goes into the pair through setCurrent, which redraws the row's text; the
        // model is never written directly.
        if (auto* box = qobject_cast<QComboBox*>(editor); box && box->currentIndex() >= 0)
            m_dialog->setCurrent(index.row(), box->currentIndex());
    }

private:
    const Document& m_doc;
    CurrentPairsDialog* m_dialog;
};

} // namespace

SelectCurrentDialog::SelectCurrentDialog(const std::vector<std::string>& items, int preset, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("SelectCurrentDialog");
    setWindowTitle(tr("Select current"));
    setFixedSize(242, 162);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Set current, mA"), this));
    m_list = new QComboBox(this);
    m_list->setObjectName("ComboBox1");
    for (const std::string& item : items)
        m_list->addItem(toQt(item));
    // The caller's preset selects the starting entry; chosen reports the index when the dialog
    // closes, or −1 if the list is empty.
    m_list->setCurrentIndex(preset);
    layout->addWidget(m_list);
    layout->addStretch(1);
    auto* ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Centred on the desktop rather than on the main window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

int SelectCurrentDialog::chosen() const { return m_list->currentIndex(); }

CurrentPairsDialog::CurrentPairsDialog(DocumentController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller), m_doc(controller.document()),
      m_pairs(buildCurrentPairs(controller.document()))
{
    setObjectName("CurrentPairsDialog");
    setWindowTitle(QString::fromUtf8("Ввод тока"));
    resize(320, 420);
    // One table row per current pair, with paircol::Count columns.
    m_grid = new QTableWidget(static_cast<int>(m_pairs.size()), paircol::Count, this);
    m_grid->setObjectName("StringGrid1");
    m_grid->setHorizontalHeaderLabels({"#", "A", "B", tr("I, mA")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Only the current column has this delegate, and fillLine makes only that column editable.
    m_grid->setItemDelegateForColumn(paircol::Current, new PairCurrentDelegate(m_doc, this));
    // Mouse presses and releases in the grid area are watched to drag one pair's current onto
    // other rows.
    m_grid->viewport()->installEventFilter(this);
    for (int entry = 0; entry < static_cast<int>(m_pairs.size()); ++entry)
        fillLine(entry);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
}

void CurrentPairsDialog::fillLine(int entry)
{
    // Items are created once, on the first fill of a row. Later calls only replace the text, which
    // always comes from currentPairCellText.
    for (int column = 0; column < paircol::Count; ++column) {
        QTableWidgetItem* item = m_grid->item(entry, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (column == paircol::Current)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            m_grid->setItem(entry, column, item);
        }
        item->setText(toQt(currentPairCellText(m_doc, m_pairs, entry, column)));
    }
}

void CurrentPairsDialog::setCurrent(int entry, int currentIndex)
{
    // An entry or current index out of range is ignored, leaving the pair and its row as they
    // were.
    if (entry < 0 || entry >= static_cast<int>(m_pairs.size()) || currentIndex < 0 ||
        currentIndex >= static_cast<int>(m_doc.currentsTable.size()))
        return;
    m_pairs[static_cast<size_t>(entry)].currentIndex = currentIndex;
    fillLine(entry);
}

void CurrentPairsDialog::dragCopy(int r1, int r2)
{
    dragCopyCurrent(m_pairs, r1, r2);
    // The rows redrawn are clamped to 0 … last whatever the order of r1 and r2. For example, r1 =
    // 5 and r2 = 2 redraws rows 2 to 5.
    const int last = static_cast<int>(m_pairs.size()) - 1;
    for (int entry = std::max(0, std::min(r1, r2)); entry <= std::min(last, std::max(r1, r2)); ++entry)
        fillLine(entry);
}

bool CurrentPairsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            // A drag can start only from a left press on the current column; any other press sets
            // −1, so the next release does nothing.
            m_dragFrom = mouse->button() == Qt::LeftButton && index.column() == paircol::Current ? index.row() : -1;
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragFrom >= 0) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            // A release on the starting row is not a copy, so a plain click or a double-click to
            // edit leaves the currents alone.
            if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == paircol::Current &&
                index.row() != m_dragFrom)
                dragCopy(m_dragFrom, index.row());
            m_dragFrom = -1;
        }
    }
    // The event is passed on, so the view still handles the click, its selection and its editing.
    return QDialog::eventFilter(watched, event);
}

void CurrentPairsDialog::done(int result)
{
    // However the window is closed, the pairs' currents go to the rows once.
    if (!m_applied) {
        m_applied = true;
        m_rowsChanged = m_controller.run(
            Change::Values, [this](Document& d) { return applyCurrentPairs(d, m_pairs); }, this);
    }
    QDialog::done(result);
}

} // namespace tesk::gui
