// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/ArraysPage.h"

#include "gui/DocumentController.h"

#include "core/app/FileDispatch.h"
#include "core/formats/AbemSequence.h"
#include "core/formats/FormatRegistry.h"
#include "gui/protocol/ArrayPictures.h"
#include "gui/protocol/SchemeView.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::gui {

namespace {

// Converts with the explicit size, so views that are not null-terminated convert correctly.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A flag stored on a step item once an edit is accepted. onItemChanged passes it to stepCellText,
// so that cell is shown in the compact form from then on.
constexpr int CompactRole = Qt::UserRole + 1; // the step cell shows K in compact text after an edit

// Columns 0 and 1 are not cells. From column 2 on, each cell takes two columns: an even check
// column and an odd step column. For example, columns 4 and 5 are cell 1, since (column − 2) / 2 =
// 1.
bool isStepColumn(int column) { return column >= 3 && column % 2 == 1; }

// Step cells are edited with a spin box of whole numbers from 1.
class StepDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only step columns get the spin box; check and fixed columns keep the default editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!isStepColumn(index.column()))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* spin = new QSpinBox(parent);
        spin->setRange(1, 1000000);
        return spin;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            const QString text = index.data().toString();
            // The cell text may carry more after a space, so only its first word is parsed. A
            // non-number parses as 0, which the spin box clamps to its minimum of 1.
            spin->setValue(text.section(' ', 0, 0).toInt());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // interpretText takes in any digits still being typed before cleanText is read. Plain
            // digits go to the model, and onItemChanged hands them to editStep.
            spin->interpretText();
            model->setData(index, spin->cleanText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

ArraysPage::ArraysPage(DocumentController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_wb(controller.workbench()), m_generator(controller.generator())
{
    // The saved type and subtype are restored before any widget is built, so the first
    // showSelection shows them.
    setObjectName("survfrm1");
    m_generator.restoreSelection(m_wb.settings.arrayType, m_wb.settings.arraySubtype);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    m_saveButton = new QToolButton(this);
    m_saveButton->setObjectName("saveProtocolButton");
    m_saveButton->setText(tr("Save protocol"));
    m_saveButton->setToolTip(tr("Save the generated arrays as a protocol file"));
    bar->addWidget(m_saveButton);
    bar->addStretch();
    layout->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("generatorPages");
    layout->addWidget(m_pages);

    // "Settings": type, subtype and the picture of the type.
    auto* settings = new QWidget(m_pages);
    auto* form = new QFormLayout(settings);
    m_typeBox = new QComboBox(settings);
    m_typeBox->setObjectName("typeBox");
    // In ArrayType order; the Russian translations are the core's arrayTypeCaption texts.
    m_typeBox->addItems({tr("Pole-pole A-M"), tr("Pole-dipole A-MN"), tr("Dipole-dipole AB-MN"), tr("Wenner A-M-N-B"),
                         tr("Schlumberger A-MN-B"), tr("Gradient A-MN-B")});
    m_subtypeBox = new QComboBox(settings);
    m_subtypeBox->setObjectName("subtypeBox");
    m_picture = new QLabel(settings);
    m_picture->setObjectName("arrayPicture");
    form->addRow(tr("Array type"), m_typeBox);
    form->addRow(tr("Subtype"), m_subtypeBox);
    form->addRow(m_picture);
    m_pages->addTab(settings, tr("Settings"));

    // "Scheme": the scheme above the level grid, the status texts below.
    auto* schemePage = new QWidget(m_pages);
    auto* schemeLayout = new QVBoxLayout(schemePage);
    auto* split = new QSplitter(Qt::Vertical, schemePage);
    m_scheme = new SchemeView(split);
    m_grid = new QTableWidget(split);
    m_grid->setObjectName("levelGrid");
    m_grid->verticalHeader()->hide();
    m_grid->setItemDelegate(new StepDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    split->addWidget(m_scheme);
    split->addWidget(m_grid);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    schemeLayout->addWidget(split);
    auto* statusRow = new QHBoxLayout;
    m_status = new QLabel(schemePage);
    m_status->setObjectName("schemeStatus");
    m_cursor = new QLabel(schemePage);
    m_cursor->setObjectName("schemeCursor");
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_cursor);
    schemeLayout->addLayout(statusRow);
    m_pages->addTab(schemePage, tr("Scheme"));

    // The filter the user picked selects the writer whose first extension is reported back. If the
    // dialog returns no filter, indexOf gives −1, which is clamped to 0, so the protocol writer's
    // extension is used.
    m_dialogs.saveFileName = [this](QString& extension) {
        // The generator's two writers; the entry chosen gives the extension of its writer.
        const std::vector<OpenFilter> entries{saveFilterOf("generator-protocol", m_wb.language),
                                              saveFilterOf("generator-abem", m_wb.language)};
        QStringList filters;
        for (const OpenFilter& e : entries)
            filters << QString::fromUtf8(filterText(e).c_str());
        QString filter;
        const QString name =
            QFileDialog::getSaveFileName(this, tr("Save protocol"), QString(), filters.join(";;"), &filter);
        const auto chosen = static_cast<size_t>(std::max<qsizetype>(filters.indexOf(filter), 0));
        extension = QString::fromStdString(findFormat(entries[chosen].reader)->extensions.front());
        return name;
    };
    m_dialogs.error = [this](const QString& text) { QMessageBox::critical(this, tr("Save protocol"), text); };
    m_dialogs.askText = [this](const QString& caption, const QString& question,
                               const QString& answer) -> std::optional<QString> {
        bool ok = false;
        QString text = QInputDialog::getText(this, caption, question, QLineEdit::Normal, answer, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };

    // Runs before the signals below are connected, so filling the boxes cannot reach onTypeChanged
    // or onSubtypeChanged.
    showSelection();

    connect(m_typeBox, &QComboBox::currentIndexChanged, this, &ArraysPage::onTypeChanged);
    connect(m_subtypeBox, &QComboBox::currentIndexChanged, this, &ArraysPage::onSubtypeChanged);
    connect(m_grid, &QTableWidget::itemChanged, this, &ArraysPage::onItemChanged);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { onCurrentCellChanged(row, column); });
    connect(m_scheme, &SchemeView::cursorMoved, m_cursor, &QLabel::setText);
    connect(m_saveButton, &QToolButton::clicked, this, &ArraysPage::saveProtocol);
    drawScheme();
}

ArraysPage::~ArraysPage() = default;

void ArraysPage::showSelection()
{
    // setCurrentIndex fires currentIndexChanged. While m_updating is set, the handlers return
    // early, so showing the generator's selection never regenerates it.
    m_updating = true;
    m_typeBox->setCurrentIndex(m_generator.type());
    fillSubtypes();
    m_subtypeBox->setCurrentIndex(m_generator.subtype());
    m_picture->setPixmap(arrayPicture(m_generator.type()));
    m_updating = false;
}

void ArraysPage::setDialogs(ArraysDialogs dialogs) { m_dialogs = std::move(dialogs); }

static GeneratorInputs inputsOf(const Workbench& wb)
{
    return generatorInputs(wb.document, wb.settings.resistivity, wb.settings.minVoltage, wb.settings.maxVoltage);
}

void ArraysPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void ArraysPage::refresh()
{
    // On the first show, if the generator has no levels yet, it takes the saved selection. With no
    // cable set the page stops here and the grid and scheme keep whatever they showed.
    if (!m_everShown && m_generator.levels().empty())
        m_generator.restoreSelection(m_wb.settings.arrayType, m_wb.settings.arraySubtype);
    m_everShown = true;
    if (m_wb.document.cableSet.empty())
        return;
    m_generator.pageShown(inputsOf(m_wb), false);
    showSelection();
    // Writes back the type and subtype that pageShown left in the generator, so the settings match
    // what is shown.
    storeSelection();
    fillGrid();
    drawScheme();
}

void ArraysPage::fillSubtypes()
{
    // The previous flag is restored instead of cleared, so showSelection, which already holds the
    // flag, stays guarded after this call returns.
    const bool was = m_updating;
    m_updating = true;
    m_subtypeBox->clear();
    for (std::string_view caption : arraySubtypeCaptions(m_generator.type()))
        m_subtypeBox->addItem(qt(caption));
    // The Schlumberger type leaves the subtype box disabled; the subtype list is still filled.
    m_subtypeBox->setEnabled(m_generator.type() != static_cast<int>(ArrayType::Schlumberger));
    m_updating = was;
}

void ArraysPage::storeSelection()
{
    m_controller.changeSettings([type = m_generator.type(), subtype = m_generator.subtype()](Workbench& wb) {
        wb.settings.arrayType = type;
        wb.settings.arraySubtype = subtype;
    });
}

void ArraysPage::onTypeChanged(int index)
{
    if (m_updating || index < 0)
        return;
    // The inputs are refreshed from the workbench before the type changes, so a regeneration uses
    // the current resistivity and voltage limits.
    m_generator.setInputs(inputsOf(m_wb));
    // Without cables there is nothing to generate, so only the selection is recorded, with subtype
    // 0; the grid and scheme are left alone.
    if (m_wb.document.cableSet.empty())
        m_generator.restoreSelection(index, 0);
    else
        m_generator.changeType(index);
    fillSubtypes();
    // A new type always starts at subtype 0. The flag keeps this programmatic change from reaching
    // onSubtypeChanged.
    m_updating = true;
    m_subtypeBox->setCurrentIndex(0);
    m_updating = false;
    m_picture->setPixmap(arrayPicture(m_generator.type()));
    storeSelection();
    if (m_wb.document.cableSet.empty())
        return;
    fillGrid();
    drawScheme();
}

void ArraysPage::onSubtypeChanged(int index)
{
    if (m_updating || index < 0)
        return;
    // With no cables or no levels there is nothing to regenerate, so only the choice is kept and
    // saved.
    if (m_wb.document.cableSet.empty() || m_generator.levels().empty()) {
        m_generator.restoreSelection(m_generator.type(), index);
        storeSelection();
        return;
    }
    const size_t levelsBefore = m_generator.levels().size();
    m_generator.changeSubtype(index);
    storeSelection();
    // The cells keep their checks; K and the voltage colours follow the subtype.
    const int scroll = m_grid->verticalScrollBar()->value();
    fillGrid();
    if (levelsBefore == m_generator.levels().size())
        m_grid->verticalScrollBar()->setValue(scroll);
    drawScheme();
}

void ArraysPage::fillGrid()
{
    // Row 0 of the generator grid is the header. It becomes the horizontal header labels, so
    // generator row r is table row r − 1.
    const GeneratorGrid g = m_generator.FillGrid(m_generator.type());
    const bool was = m_updating;
    m_updating = true;
    // Painting is paused during the rebuild, and m_updating keeps each setItem's itemChanged from
    // reaching onItemChanged.
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    m_grid->setColumnCount(g.columns);
    m_grid->setRowCount(g.rows - 1);
    QStringList headers;
    for (int c = 0; c < g.columns; ++c)
        headers << qt(g.at(0, c).text);
    m_grid->setHorizontalHeaderLabels(headers);
    for (int r = 1; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const GridCell& cell = g.at(r, c);
            auto* item = new QTableWidgetItem(qt(cell.text));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (cell.hasCheckBox) {
                flags |= Qt::ItemIsUserCheckable;
                item->setCheckState(cell.checked ? Qt::Checked : Qt::Unchecked);
            }
            if (cell.editable)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            item->setBackground(QColor(cell.background.r, cell.background.g, cell.background.b));
            item->setForeground(cell.red ? QColor(Qt::red) : QColor(Qt::black));
            item->setTextAlignment(cell.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            m_grid->setItem(r - 1, c, item);
        }
    }
    for (int c = 0; c < g.columns; ++c)
        m_grid->setColumnWidth(c, c == 0 ? 36 : (c == 1 ? 64 : (c % 2 == 0 ? 56 : 84)));
    m_grid->setUpdatesEnabled(true);
    m_updating = was;
}

void ArraysPage::drawScheme()
{
    const Scheme s = m_generator.DrawScheme(m_generator.type(), m_generator.subtype());
    m_status->setText(qt(s.status));
    m_scheme->setScheme(s);
    emit generatedSetChanged();
}

void ArraysPage::onItemChanged(QTableWidgetItem* item)
{
    if (m_updating || !item)
        return;
    // The table row is used directly as the level index into levels().
    const int level = item->row(), column = item->column();
    if (column < 2)
        return;
    const int cell = (column - 2) / 2;
    // Held across the edit because setText below fires itemChanged again on this same item.
    m_updating = true;
    if (column % 2 == 0) {
        m_generator.setChecked(level, cell, item->checkState() == Qt::Checked);
    } else {
        // The step and the generated count are taken before the edit, so an edit that changes
        // neither, whether rejected or the same value, skips the redraw.
        const int countBefore = m_generator.generatedCount();
        const int stepBefore = m_generator.levels()[static_cast<size_t>(level)].cells[static_cast<size_t>(cell)].step;
        const bool accepted = m_generator.editStep(level, cell, item->text().toStdString());
        // The text is rewritten from the generator whether or not the edit was accepted, so
        // rejected input is replaced by the step the generator kept.
        if (accepted)
            item->setData(CompactRole, true);
        item->setText(qt(m_generator.stepCellText(level, cell, item->data(CompactRole).toBool())));
        const int stepAfter = m_generator.levels()[static_cast<size_t>(level)].cells[static_cast<size_t>(cell)].step;
        if (stepBefore == stepAfter && countBefore == m_generator.generatedCount()) {
            m_updating = false;
            return;
        }
    }
    m_updating = false;
    drawScheme();
}

void ArraysPage::onCurrentCellChanged(int row, int column)
{
    if (m_updating || row < 0)
        return;
    // Adds back the header row that fillGrid dropped, since the generator counts its grid from
    // that row.
    m_generator.selectGridCell(row + 1, column);
    drawScheme();
}

void ArraysPage::saveProtocol()
{
    if (!m_dialogs.saveFileName)
        return;
    // Stays ".txt" if the dialog leaves the extension untouched.
    QString extension = ".txt";
    const QString chosen = m_dialogs.saveFileName(extension);
    if (chosen.isEmpty())
        return;
    const std::string path = QFile::encodeName(chosen).toStdString();
    // Only ".xml" selects the ABEM writer; any other extension writes the plain protocol.
    const Format& format = *findFormat(extension == ".xml" ? "generator-abem" : "generator-protocol");
    try {
        if (format.name == "generator-abem") {
            // Without a question dialog the default channel count is used. Cancelling the question
            // writes nothing.
            const std::optional<QString> answer =
                m_dialogs.askText ? m_dialogs.askText(QString::fromUtf8(kAbemChannelCaption.data()),
                                                      QString::fromUtf8(kAbemChannelPrompt.data()),
                                                      QString::fromUtf8(kAbemChannelDefault.data()))
                                  : std::optional<QString>(QString::fromUtf8(kAbemChannelDefault.data()));
            if (!answer)
                return;
            const std::optional<int> channels = abemChannelCount(answer->toStdString());
            // An answer that abemChannelCount rejects is reported and nothing is saved.
            if (!channels) {
                if (m_dialogs.error)
                    m_dialogs.error(tr("'%1' is not a valid integer value").arg(*answer));
                return;
            }
            std::vector<std::string> warnings;
            // Warnings are collected during the write, and only the first one is shown.
            saveFile(format, path, WriteOptions(GeneratorProtocolOptions{&m_generator, *channels}, &warnings));
            if (!warnings.empty() && m_dialogs.error)
                m_dialogs.error(QString::fromStdString(warnings.front()));
            return;
        }
        saveFile(format, path, GeneratorProtocolOptions{&m_generator});
    } catch (const std::exception& e) {
        if (m_dialogs.error)
            m_dialogs.error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace tesk::gui
