// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/SoundingExportDialog.h"

#include "core/formats/FormatRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::gui {

// Keeps a reference to doc, which must outlive the dialog. An empty saveFileName behaves like a
// cancelled file choice in save().
SoundingExportDialog::SoundingExportDialog(const Document& doc, std::function<QString()> saveFileName, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_saveFileName(std::move(saveFileName))
{
    setObjectName("SoundingExportWindow");
    setWindowTitle(tr("Export to TeskIP1d"));
    setWindowFlag(Qt::Tool);
    // Wide enough for the four page tabs side by side.
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    // Tab indices are cast to SoundingPage in options() and compared with it below, so the pages
    // must stay in the order Symmetric, Pole-dipole, Dipole-dipole, Pole-Pole.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("SoundingPages");
    auto check = [this](const char* name, const QString& caption, bool on) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    };

    auto* symmetric = new QWidget;
    auto* s = new QVBoxLayout(symmetric);
    m_swap = check("CheckBox5", tr("Swap AB<=>MN"), false);
    s->addWidget(m_swap);
    s->addStretch();
    m_pages->addTab(symmetric, tr("Symmetric"));

    auto* poleDipole = new QWidget;
    auto* p = new QVBoxLayout(poleDipole);
    m_transform = check("CheckBox1", tr("Transform to symmetric"), true);
    m_forward = check("CheckBox2", tr("Forward and reverse array"), false);
    m_bottom = check("CheckBox3", tr("Bottom system"), false);
    p->addWidget(m_transform);
    p->addWidget(m_forward);
    p->addWidget(m_bottom);
    p->addStretch();
    m_pages->addTab(poleDipole, tr("Pole-dipole"));

    auto* dipole = new QWidget;
    auto* d = new QFormLayout(dipole);
    m_abLength = new QComboBox(dipole);
    m_abLength->setObjectName("ComboBox2");
    d->addRow(tr("Length AB"), m_abLength);
    m_separate = check("CheckBox4", tr("Separate forward and reverse array"), false);
    d->addRow(m_separate);
    m_point = new QComboBox(dipole);
    m_point->setObjectName("ComboBox1");
    m_point->addItems({tr("AB position"), tr("AB/MN center")});
    m_point->setCurrentIndex(1);
    d->addRow(tr("Point of sounding"), m_point);
    m_pages->addTab(dipole, tr("Dipole-dipole"));

    // The Pole-Pole page has no controls of its own.
    m_pages->addTab(new QWidget, tr("Pole-Pole"));
    layout->addWidget(m_pages);

    auto* bottom = new QFormLayout;
    m_minPoints = new QSpinBox(this);
    m_minPoints->setObjectName("SpinEdit1");
    m_minPoints->setRange(1, 1000);
    m_minPoints->setValue(5);
    bottom->addRow(tr("Min points"), m_minPoints);
    layout->addLayout(bottom);
    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName("BitBtn1");
    layout->addWidget(m_save);

    // Each visit to the dipole-dipole page rebuilds the AB length list from the document and
    // selects its last item.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == static_cast<int>(SoundingPage::DipoleDipole))
            fillAbLengthBox();
    });
    // The index >= 0 test matters: clear() in fillAbLengthBox reports index -1 while count() is 0,
    // and -1 then equals count() - 1.
    connect(m_abLength, &QComboBox::currentIndexChanged, this, [this](int index) {
        // "ALL" mixes AB lengths: the soundings stand at the AB/MN centre in one direction.
        if (index >= 0 && index == m_abLength->count() - 1) {
            m_point->setCurrentIndex(1);
            m_separate->setChecked(false);
        }
    });
    // A throwing export becomes a failed signal instead of escaping the slot; the window stays
    // open.
    connect(m_save, &QPushButton::clicked, this, [this] {
        try {
            save();
        } catch (const std::exception& e) {
            emit failed(QString::fromUtf8(e.what()));
        }
    });
}

// Meant to run before the dialog is shown. Transform is checked exactly when openSoundingExport
// enables it, and the page it names is made current.
void SoundingExportDialog::prepare()
{
    const SoundingExportWindow w = openSoundingExport(m_doc);
    m_transform->setEnabled(w.transformEnabled);
    m_transform->setChecked(w.transformEnabled);
    m_pages->setCurrentIndex(static_cast<int>(w.firstPage));
    fillAbLengthBox();
}

void SoundingExportDialog::fillAbLengthBox()
{
    // m_lengths and the box items come from two separate core calls. options() maps the box index
    // into m_lengths and ignores indices past its end.
    m_lengths = abLengths(m_doc);
    QStringList items;
    for (const std::string& item : fillAbLengths(m_doc))
        items << QString::fromStdString(item);
    m_abLength->clear();
    m_abLength->addItems(items);
    // Selecting the last item runs the currentIndexChanged handler in the constructor, which sets
    // the point to the AB/MN centre and unchecks the separate-directions box.
    m_abLength->setCurrentIndex(m_abLength->count() - 1);
}

SoundingOptions SoundingExportDialog::options() const
{
    SoundingOptions o;
    o.page = static_cast<SoundingPage>(m_pages->currentIndex());
    o.swapAbMn = m_swap->isChecked();
    o.transformToSymmetric = m_transform->isChecked();
    o.forwardAndReverse = m_forward->isChecked();
    o.bottomSystem = m_bottom->isChecked();
    const int length = m_abLength->currentIndex();
    // With no item selected, or an index past the end of m_lengths, abLength keeps its default
    // from SoundingOptions.
    if (length >= 0 && length < static_cast<int>(m_lengths.size()))
        o.abLength = m_lengths[static_cast<size_t>(length)];
    o.separateDirections = m_separate->isChecked();
    // Box index 0 means AB position; any other index means the AB/MN centre.
    o.point = m_point->currentIndex() == 0 ? SoundingPoint::AbPosition : SoundingPoint::AbMnCentre;
    o.minPoints = m_minPoints->value();
    return o;
}

QString SoundingExportDialog::save()
{
    const SoundingOptions o = options();
    // No AB length chosen on the dipole-dipole page: nothing to export.
    if (o.page == SoundingPage::DipoleDipole && m_abLength->currentIndex() < 0)
        return {};
    // Nothing to write: no file name is asked.
    const SoundingSet set = collectSoundings(m_doc, o);
    if (set.sndgs.empty())
        return {};
    // A missing callback counts as a cancelled choice.
    const QString chosen = m_saveFileName ? m_saveFileName() : QString();
    if (chosen.isEmpty())
        return {};
    // The path reported is the one saveDocument returns.
    const QString path = QString::fromStdString(saveDocument(*findFormat("tlf"), m_doc, chosen.toStdString(), o));
    // The count is that of the collected set, not one read back from the file.
    emit written(path, static_cast<int>(set.sndgs.size()));
    return path;
}

} // namespace tesk::gui
