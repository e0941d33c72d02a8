// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/GraphSetupDialog.h"
#include "picture/PicturePainter.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

// Packs the colour as red in bits 0–7, green in bits 8–15 and blue in bits 16–23, dropping alpha;
// for example red 0x12, green 0x34 and blue 0x56 give 0x563412.
ColourRef rgbOf(const QColor& c) { return static_cast<ColourRef>(c.red()) | static_cast<ColourRef>(c.green()) << 8 | static_cast<ColourRef>(c.blue()) << 16; }

} // namespace

// Builds the controls, then wires each one so that an edit is written straight into m_graph and
// announced with changed(); load() at the end fills the controls from the graph. The graph is held
// by reference, so it must outlive the dialog.
GraphSetupDialog::GraphSetupDialog(MultiGraph& graph, QWidget* parent) : QDialog(parent), m_graph(graph)
{
    setObjectName("TsetMG");
    setWindowTitle(tr("Graphics setup"));
    setWindowFlag(Qt::Tool);
    // The default picker starts the colour dialog at the current colour. Cancelling returns an
    // invalid QColor, which becomes nullopt, so the caller leaves the target colour untouched.
    m_picker = [this](ColourRef current) -> std::optional<ColourRef> {
        const QColor c = QColorDialog::getColor(toQColor(current), this);
        if (!c.isValid())
            return std::nullopt;
        return rgbOf(c);
    };
    // The default editor turns the text into SeriesOptions, shows a modal form, and returns
    // rebuilt text only when OK is pressed, so Cancel changes nothing.
    m_optionsEditor = [this](const std::string& text) -> std::optional<std::string> {
        // The curves' line and marker, applied to every curve.
        SeriesOptions o = parseSeriesOptions(text);
        QDialog editor(this);
        editor.setObjectName("SeriesOptionsEditor");
        editor.setWindowTitle(tr("Options"));
        auto* form = new QFormLayout(&editor);
        auto* width = new QDoubleSpinBox;
        width->setRange(0.5, 10);
        width->setSingleStep(0.5);
        width->setValue(o.lineWidth);
        auto* marker = new QComboBox;
        const QStringList keys{"circle", "triangle", "square", "none"};
        marker->addItems({tr("Circle"), tr("Triangle"), tr("Square"), tr("None")});
        marker->setCurrentIndex(std::max(0, static_cast<int>(keys.indexOf(QString::fromStdString(o.marker)))));
        auto* size = new QSpinBox;
        size->setRange(1, 10);
        size->setValue(o.markerSize);
        form->addRow(tr("Line width"), width);
        form->addRow(tr("Marker"), marker);
        form->addRow(tr("Marker size"), size);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &editor, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &editor, &QDialog::reject);
        if (editor.exec() != QDialog::Accepted)
            return std::nullopt;
        o.lineWidth = width->value();
        o.marker = keys[marker->currentIndex()].toStdString();
        o.markerSize = size->value();
        return seriesOptionsText(o);
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("  ") + tr("Style")), 0, 0);
    m_style = new QComboBox;
    m_style->setObjectName("StyleBox");
    m_style->addItems({tr("Interpolate"), tr("Constant"), tr("Random")});
    top->addWidget(m_style, 0, 1);
    m_lineFixed = new QCheckBox(QStringLiteral("          ") + tr("Line"));
    m_lineFixed->setObjectName("LineCheck");
    m_pointerFixed = new QCheckBox(QStringLiteral("          ") + tr("Pointer"));
    m_pointerFixed->setObjectName("PointerCheck");
    m_borderFixed = new QCheckBox(QStringLiteral("          ") + tr("Border"));
    m_borderFixed->setObjectName("BorderCheck");
    // Each colour button is recorded with the MultiGraph field it edits, and load() repaints every
    // button from that list.
    m_lineButton = colourButton("LineColour", &m_graph.lineColour);
    m_pointerButton = colourButton("PointerColour", &m_graph.pointerColour);
    m_borderButton = colourButton("BorderColour", &m_graph.borderColour);
    top->addWidget(m_lineFixed, 1, 0);
    top->addWidget(m_lineButton, 1, 1);
    top->addWidget(m_pointerFixed, 2, 0);
    top->addWidget(m_pointerButton, 2, 1);
    top->addWidget(m_borderFixed, 3, 0);
    top->addWidget(m_borderButton, 3, 1);
    layout->addLayout(top);

    m_palette = new QGroupBox(QStringLiteral(" ") + tr("Palette"));
    m_palette->setObjectName("PaletteGroup");
    auto* palette = new QGridLayout(m_palette);
    const char* stopNames[4] = {"MinColour", "Third1Colour", "Third2Colour", "MaxColour"};
    const QString stopCaptions[4] = {tr("Min color"), tr("1/3 color"), tr("2/3 color"), tr("Max color")};
    for (int k = 0; k < 4; ++k) {
        m_stopLabels[k] = new QLabel(QStringLiteral("  ") + stopCaptions[k]);
        m_stopButtons[k] = colourButton(stopNames[k], &m_graph.paletteStops[static_cast<size_t>(k)]);
        palette->addWidget(m_stopLabels[k], k, 0);
        palette->addWidget(m_stopButtons[k], k, 1);
    }
    // Sits in column 2 of row 0, beside the first stop label. applyStyle shows it only for the
    // Constant style, in place of the four stop buttons.
    m_constantButton = colourButton("ConstantColour", &m_graph.constantColour);
    palette->addWidget(m_constantButton, 0, 2);
    layout->addWidget(m_palette);

    auto* buttons = new QHBoxLayout;
    auto* options = new QPushButton(tr("Options"));
    options->setObjectName("OptionsButton");
    auto* defaults = new QPushButton(tr("Default"));
    defaults->setObjectName("DefaultButton");
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName("CloseButton");
    buttons->addWidget(options);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Every style or check-box change goes through store(), which does nothing while load() is
    // setting the controls.
    connect(m_style, &QComboBox::currentIndexChanged, this, [this] { store(); });
    for (QCheckBox* b : {m_lineFixed, m_pointerFixed, m_borderFixed})
        connect(b, &QCheckBox::toggled, this, [this] { store(); });
    connect(options, &QPushButton::clicked, this, [this] {
        // Nothing to edit before a curve exists.
        if (m_graph.curveCount <= 0)
            return;
        if (std::optional<std::string> text = m_optionsEditor(m_graph.seriesOptions)) {
            m_graph.seriesOptions = *text;
            emit changed();
        }
    });
    // Resets the graph by parsing its default parameters into it, restores the default series
    // options, and refreshes the controls. Because load() suppresses store(), changed() is emitted
    // here explicitly, once.
    connect(defaults, &QPushButton::clicked, this, [this] {
        ParseParams(m_graph, m_graph.defaultParams);
        m_graph.seriesOptions = m_graph.defaultSeriesOptions;
        load();
        emit changed();
    });
    // Announces once more before closing, so the listener redraws with the final state.
    connect(close, &QPushButton::clicked, this, [this] {
        emit changed();
        accept();
    });
    load();
}

QPushButton* GraphSetupDialog::colourButton(const char* name, ColourRef* target)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setFixedWidth(60);
    m_colourButtons.emplace_back(b, target);
    // The chosen colour is written into the target field at once and shown on the button. store()
    // then copies the other controls and emits changed(). If the picker returns nullopt, nothing
    // happens.
    connect(b, &QPushButton::clicked, this, [this, b, target] {
        if (std::optional<ColourRef> c = m_picker(*target)) {
            *target = *c;
            showColour(b, *c);
            store();
        }
    });
    return b;
}

void GraphSetupDialog::showColour(QPushButton* button, ColourRef colour)
{
    // The colour appears as the button's background, using the "#rrggbb" name of the colour.
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(toQColor(colour).name()));
}

void GraphSetupDialog::load()
{
    // The setCurrentIndex and setChecked calls below fire signals that reach store(). The flag
    // stops store() from writing half-loaded controls back into the graph and from emitting
    // changed().
    m_loading = true;
    // The combo has three entries, so a stored style outside 0..2 is shown as the nearest one; for
    // example 5 shows Random. The graph keeps its stored value until store() runs.
    m_style->setCurrentIndex(std::clamp(m_graph.paletteStyle, 0, 2));
    m_lineFixed->setChecked(m_graph.lineFixed);
    m_pointerFixed->setChecked(m_graph.pointerFixed);
    m_borderFixed->setChecked(m_graph.borderFixed);
    for (auto& [button, target] : m_colourButtons)
        showColour(button, *target);
    m_loading = false;
    // Runs after the flag is cleared, but it only adjusts widgets, so loading never writes into
    // the graph.
    applyStyle();
}

void GraphSetupDialog::applyStyle()
{
    // The index follows the item order: 0 Interpolate, 1 Constant, 2 Random.
    const int style = m_style->currentIndex();
    // A colour box is usable only while its check box is checked.
    m_lineButton->setEnabled(m_lineFixed->isChecked());
    m_pointerButton->setEnabled(m_pointerFixed->isChecked());
    m_borderButton->setEnabled(m_borderFixed->isChecked());
    const bool constant = style == 1;
    // For Constant, the first label is renamed and stays visible next to the constant button. The
    // four stop buttons and the other three labels are hidden.
    m_stopLabels[0]->setText(QStringLiteral("  ") + (constant ? tr("Color") : tr("Min color")));
    for (int k = 0; k < 4; ++k) {
        m_stopButtons[k]->setVisible(!constant);
        if (k > 0)
            m_stopLabels[k]->setVisible(!constant);
    }
    m_constantButton->setVisible(constant);
    // Random disables the whole palette group, leaving its colours visible but not editable.
    m_palette->setEnabled(style != 2);
}

void GraphSetupDialog::store()
{
    if (m_loading)
        return;
    // Only the combo and the check boxes are copied here, because the colour buttons write their
    // fields directly. applyStyle() then updates which colour boxes are enabled to match the check
    // boxes.
    m_graph.paletteStyle = m_style->currentIndex();
    m_graph.lineFixed = m_lineFixed->isChecked();
    m_graph.pointerFixed = m_pointerFixed->isChecked();
    m_graph.borderFixed = m_borderFixed->isChecked();
    applyStyle();
    emit changed();
}

} // namespace tesk::gui
