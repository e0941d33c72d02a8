// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/SettingsPage.h"

#include "gui/DocumentController.h"

#include "core/app/ReceiverCommands.h"
#include "serial/QtReceiverPort.h"

#include "gui/display/DisplayPanel.h"

#include "core/app/Settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

// Builds the three-tab settings page and binds each control to a value of the workbench, writing
// through DocumentController whenever the control changes. bindText makes the text fields and
// records each with its Settings member, so refresh can copy stored values back into them. The
// combo boxes write document indexes, settings or display state. refresh and applySwitchingView
// block each control's signals while setting it, so showing a value never writes it back. The
// constructor builds every sheet before the first refresh, which needs all controls to exist.
QString qs(const std::string& s) { return QString::fromStdString(s); }

void fillItems(QComboBox* box, const std::vector<std::string>& items, int selected)
{
    // Blocking signals while clearing and refilling keeps the box from writing indexes into the
    // document that the user never chose.
    QSignalBlocker block(box);
    box->clear();
    for (const std::string& s : items)
        box->addItem(qs(s));
    // An empty list selects nothing (-1); otherwise selected is applied as given, with no range
    // check.
    box->setCurrentIndex(items.empty() ? -1 : selected);
}

// A column of groups of limited width at the left of a sheet.
QVBoxLayout* sheetColumn(QWidget* page)
{
    // The stretch after the holder keeps the column at the left, and the holder's 560-pixel cap
    // keeps the groups from widening with the window.
    auto* outer = new QHBoxLayout(page);
    auto* holder = new QWidget;
    holder->setMaximumWidth(560);
    outer->addWidget(holder);
    outer->addStretch(1);
    // The layout belongs to holder, so its parentWidget() gives the column widget that
    // buildGraphics hands out.
    return new QVBoxLayout(holder);
}

} // namespace

SettingsPage::SettingsPage(DocumentController& controller, QWidget* parent)
    : QTabWidget(parent), m_controller(controller), m_workbench(controller.workbench())
{
    setObjectName("PageControl2");
    m_general = buildGeneral();
    m_graphics = buildGraphics();
    m_errors = buildErrors();
    addTab(m_general, tr("General"));
    addTab(m_graphics, tr("Graphics"));
    addTab(m_errors, tr("Errors"));
    // The current and frequency boxes are still empty here; applySwitchingView fills them.
    refresh();
}

QLineEdit* SettingsPage::bindText(const char* objectName, std::string Settings::*field)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setMaximumWidth(120);
    // Typing changes a settings value only: nothing in the document moves.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) {
        // The text is copied into the change, so the Settings member takes the field's text as
        // typed, on every keystroke.
        m_controller.changeSettings([field, text = t.toStdString()](Workbench& wb) { wb.settings.*field = text; });
    });
    // Recording the pair lets refresh write the stored value back into this field later.
    m_textFields.emplace_back(edit, field);
    return edit;
}

QWidget* SettingsPage::buildGeneral()
{
    auto* page = new QWidget;
    page->setObjectName("GeneralSheet");
    auto* column = sheetColumn(page);

    // The hints are the instrument makers' Russian texts, shown as they are.
    const QString voltageHint = QString::fromUtf8(
        "Минимальный уровень сигнала, на котором\nможно получить надежные измерения. Выбирается\n"
        "исходя из уровня помех и характеристик аппаратуры.");
    auto* synthetic = new QGroupBox(tr("Synthetic voltage"));
    synthetic->setObjectName("SyntheticVoltageGroup");
    auto* form = new QFormLayout(synthetic);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_currentBox = new QComboBox;
    m_currentBox->setObjectName("ComboBox4");
    m_currentBox->setMinimumWidth(160);
    m_currentBox->setToolTip(
        QString::fromUtf8("Предполагаемый максимальный ток,\n на котором будут производиться измерения."));
    connect(m_currentBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Negative indexes, which a box reports when it holds no selection, are never stored.
        if (i >= 0)
            m_controller.run(
                Change::None, [i](Document& d) { d.defaultCurrentIndex = i; }, this);
    });
    form->addRow(tr("Current"), m_currentBox);
    QLineEdit* rho = bindText("Edit2", &Settings::resistivity);
    rho->setToolTip(QString::fromUtf8("Среднее сопротивление пород участка работ."));
    form->addRow(tr("Resistivity"), rho);
    QLineEdit* umin = bindText("Edit3", &Settings::minVoltage);
    umin->setToolTip(voltageHint);
    form->addRow(tr("Min voltage, mV"), umin);
    QLineEdit* umax = bindText("Edit10", &Settings::maxVoltage);
    umax->setToolTip(voltageHint);
    form->addRow(tr("Max voltage, mV"), umax);
    column->addWidget(synthetic);

    auto* generator = new QGroupBox(tr("Generator"));
    generator->setObjectName("GeneratorGroup");
    auto* genForm = new QFormLayout(generator);
    genForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_frequencyBox = new QComboBox;
    m_frequencyBox->setObjectName("ComboBox5");
    m_frequencyBox->setMinimumWidth(160);
    connect(m_frequencyBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_controller.run(
                Change::None, [i](Document& d) { d.frequencyIndex = i; }, this);
    });
    genForm->addRow(tr("Frequency, Hz"), m_frequencyBox);
    column->addWidget(generator);

    m_receiverGroup = new QGroupBox(tr("Vyr-Orbivane"));
    m_receiverGroup->setObjectName("ReceiverGroup");
    auto* receiver = new QGridLayout(m_receiverGroup);
    m_portBox = new QComboBox;
    m_portBox->setObjectName("ComboBox20");
    m_portBox->setMinimumWidth(160);
    // "COMn" is the n-th serial device of the system; the devices follow by
    // their own names, and any other device (a USB adapter, a pseudo-terminal) can be typed.
    m_portBox->setEditable(true);
    // NoInsert keeps typed device names out of the item list; the typed text still arrives through
    // currentTextChanged.
    m_portBox->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : receiverPortItems(serial::systemSerialPorts()))
        m_portBox->addItem(qs(item));
    m_portBox->setToolTip(tr("COM1 ... COM15 are the system's serial devices in order; a device such as "
                             "/dev/ttyUSB0 can be chosen or typed"));
    // This fires on each keystroke as well as each selection, so partly typed names are stored
    // too.
    connect(m_portBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_controller.changeSettings([entry = text.trimmed().toStdString()](Workbench& wb) {
            // A COM entry with a number n above zero is stored as the zero-based index n - 1
            // (number 3 gives 2) and clears any device name; every other entry, an empty one
            // included, goes into receiverDevice and leaves receiverPort as it was.
            if (const int n = receiverComNumber(entry); n > 0) {
                wb.settings.receiverPort = n - 1;
                wb.settings.receiverDevice.clear();
            } else {
                wb.settings.receiverDevice = entry;
            }
        });
    });
    m_protocolName = bindText("Edit9", &Settings::protocolName);
    // Label and field are kept in pairs so applySwitchingView can hide or show each row whole.
    m_portRow[0] = new QLabel(tr("Port"));
    m_portRow[1] = m_portBox;
    m_protocolNameRow[0] = new QLabel(tr("Protocol name"));
    m_protocolNameRow[1] = m_protocolName;
    receiver->addWidget(m_portRow[0], 0, 0);
    receiver->addWidget(m_portRow[1], 0, 1);
    receiver->addWidget(m_protocolNameRow[0], 1, 0);
    receiver->addWidget(m_protocolNameRow[1], 1, 1);
    QLineEdit* timeout = bindText("ReceiverTimeoutEdit", &Settings::receiverTimeout);
    timeout->setToolTip(tr("Longest wait for one byte of the receiver, seconds"));
    receiver->addWidget(new QLabel(tr("Answer time-out, s")), 2, 0);
    receiver->addWidget(timeout, 2, 1);
    QLineEdit* answer = bindText("ReceiverAnswerEdit", &Settings::receiverAnswer);
    answer->setToolTip(tr("The two bytes by which the receiver answers the connection request, hexadecimal"));
    // Allows zero to four hex digits, the two answer bytes; an empty field passes too.
    answer->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,4}"), answer));
    receiver->addWidget(new QLabel(tr("Connection answer")), 3, 0);
    receiver->addWidget(answer, 3, 1);
    receiver->setColumnStretch(2, 1);
    column->addWidget(m_receiverGroup);

    auto* updates = new QGroupBox(tr("Updates"));
    updates->setObjectName("UpdatesGroup");
    auto* updForm = new QFormLayout(updates);
    QLineEdit* address = bindText("UpdateAddressEdit", &Settings::updateAddress);
    // Lifts the 120-pixel cap that bindText sets, since an address is much longer than a number.
    address->setMaximumWidth(QWIDGETSIZE_MAX);
    address->setPlaceholderText("https://example.org/teskprotocol.tar.gz");
    updForm->addRow(tr("Update address"), address);
    column->addWidget(updates);

    column->addStretch(1);
    return page;
}

QWidget* SettingsPage::buildGraphics()
{
    auto* page = new QWidget;
    page->setObjectName("GraphicsSheet");
    auto* column = sheetColumn(page);
    // The widget holding the column layout, not the sheet itself, is what graphicsColumn hands to
    // the display panel.
    m_graphicsColumn = column->parentWidget();
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_parameterBox = new QComboBox;
    m_parameterBox->setObjectName("ComboBox9");
    m_parameterBox->setMinimumWidth(160);
    // Item 8 carries a leading blank, as the parameter list always showed it.
    for (int p = 0; p + 1 < ParameterCount; ++p)
        m_parameterBox->addItem(DisplayPanel::parameterCaption(p));
    // The loop adds a caption for every parameter but the last, which is added here by its own
    // text, so the box holds ParameterCount items and parameterAt turns position i back into a
    // parameter.
    m_parameterBox->addItem(" U/MN");
    connect(m_parameterBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Only stored; the next redraw uses it.
        if (i >= 0)
            m_controller.storeDisplay([i](DisplayState& d) { d.parameter = parameterAt(i); });
    });
    form->addRow(tr("Parameter"), m_parameterBox);
    column->addLayout(form);
    column->addStretch(1);
    return page;
}

QWidget* SettingsPage::buildErrors()
{
    auto* page = new QWidget;
    page->setObjectName("ErrorsSheet");
    auto* column = sheetColumn(page);
    auto* group = new QGroupBox(tr("Select datum with"));
    group->setObjectName("SelectDatumGroup");
    auto* grid = new QGridLayout(group);
    // Each of the first two rows puts a pair of bounds around its label; the weight row has one
    // field.
    grid->addWidget(bindText("Edit4", &Settings::rhoMin), 0, 0);
    grid->addWidget(new QLabel("> pa >"), 0, 1);
    grid->addWidget(bindText("Edit5", &Settings::rhoMax), 0, 2);
    grid->addWidget(bindText("Edit6", &Settings::voltageMin), 1, 0);
    grid->addWidget(new QLabel("> dU  >"), 1, 1);
    grid->addWidget(bindText("Edit8", &Settings::voltageMax), 1, 2);
    grid->addWidget(new QLabel("weight <"), 2, 1);
    grid->addWidget(bindText("Edit7", &Settings::weightMin), 2, 2);
    grid->setColumnStretch(3, 1);
    column->addWidget(group);
    column->addStretch(1);
    return page;
}

void SettingsPage::refresh()
{
    // Each bound text field is copied from its Settings member with signals blocked, so the copy
    // is not written back.
    for (auto& [edit, field] : m_textFields) {
        QSignalBlocker block(edit);
        // Only a value changed elsewhere is shown: setting a field's own text would move its cursor.
        if (const QString text = qs(m_workbench.settings.*field); edit->text() != text)
            edit->setText(text);
    }
    {
        QSignalBlocker block(m_portBox);
        // The port is set as text, since the editable box may hold a typed device that is not
        // among its items.
        m_portBox->setCurrentText(qs(receiverPortEntry(m_workbench.settings)));
    }
    {
        QSignalBlocker block(m_parameterBox);
        // indexOf gives the position that the box's handler turns back into a parameter through
        // parameterAt.
        m_parameterBox->setCurrentIndex(tesk::indexOf(m_workbench.display.parameter));
    }
    {
        QSignalBlocker block(m_currentBox);
        // An empty box gets -1; otherwise the stored document index is set as it is, with no range
        // check here.
        m_currentBox->setCurrentIndex(m_currentBox->count() ? m_workbench.document.defaultCurrentIndex : -1);
    }
    {
        QSignalBlocker block(m_frequencyBox);
        m_frequencyBox->setCurrentIndex(m_frequencyBox->count() ? m_workbench.document.frequencyIndex : -1);
    }
}

void SettingsPage::applySwitchingView(const SwitchingTypeView& view)
{
    // fillItems blocks signals, so refilling the lists leaves the document's indexes untouched;
    // the row visibility follows the view afterwards.
    fillItems(m_frequencyBox, view.frequencyItems, view.frequencyIndex);
    fillItems(m_currentBox, view.currentItems, view.currentIndex);
    m_receiverGroup->setVisible(view.receiverGroupVisible);
    for (QWidget* w : m_portRow)
        w->setVisible(view.portFieldVisible);
    for (QWidget* w : m_protocolNameRow)
        w->setVisible(view.protocolNameVisible);
}

} // namespace tesk::gui
