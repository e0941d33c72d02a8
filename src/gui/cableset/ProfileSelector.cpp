// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/ProfileSelector.h"

#include "gui/DocumentController.h"

#include "core/cableset/Profiles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <algorithm>

namespace tesk::gui {

namespace {

// A small line of electrodes with a marked origin, drawn rather than shipped.
QPixmap profileIcon()
{
    // A 22 by 22 pixmap on a transparent background; four dots start at x = 3 and are 5.3 pixels
    // apart, so the last centre is at 18.9. The first dot is red, the others blue.
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawLine(2, 15, 20, 15);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == 0 ? QColor(Qt::red) : QColor(Qt::blue));
        p.drawEllipse(QPointF(3 + i * 5.3, 15), 2.3, 2.3);
    }
    return pm;
}

} // namespace

// The combo's index change drives choose; refresh runs at construction, after documentReplaced and
// after rowsChanged from other origins.
ProfileSelector::ProfileSelector(DocumentController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("ProfileSelector");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_image = new QLabel(this);
    m_image->setObjectName("Image1");
    m_image->setPixmap(profileIcon());
    m_image->setToolTip(tr("Active profile"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName("ComboBox8");
    m_combo->setMinimumContentsLength(3);
    layout->addWidget(m_image);
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) { choose(index); });
    // A new protocol may fill a profile that had no rows: follow every change made elsewhere.
    connect(&m_controller, &DocumentController::documentReplaced, this, &ProfileSelector::refresh);
    // A rowsChanged whose origin is this widget is skipped, since choose already updates the
    // colour itself.
    connect(&m_controller, &DocumentController::rowsChanged, this, [this](QObject* origin) {
        if (origin != this)
            refresh();
    });
    refresh();
}

void ProfileSelector::refresh()
{
    {
        // Blocked so clearing and refilling never reach choose and never write the active profile
        // back into the document.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        const int n = static_cast<int>(m_wb.document.profiles.size());
        // Captions count from 1 while indices stay 0-based: three profiles give "1", "2", "3" at
        // indices 0 to 2.
        for (int i = 1; i <= n; ++i)
            m_combo->addItem(QString::number(i));
        // The stored active profile is clamped into range: with 3 profiles, an activeProfile of 5
        // shows index 2 and a negative one index 0. With no profiles nothing is selected.
        if (n > 0)
            m_combo->setCurrentIndex(std::clamp(m_wb.document.activeProfile, 0, n - 1));
    }
    // Both widgets are hidden with zero or one profile.
    const bool several = m_combo->count() > 1;
    m_image->setVisible(several);
    m_combo->setVisible(several);
    updateColour();
}

// Visibility is set again from the current item count. The colour and the signal follow only when
// selectActiveProfile accepts the index.
void ProfileSelector::choose(int index)
{
    const bool several = m_combo->count() > 1;
    m_image->setVisible(several);
    m_combo->setVisible(several);
    bool chosen = false;
    m_controller.runChecked(
        [&](Document& d) { return (chosen = selectActiveProfile(d, index)) ? Change::Cable : Change::None; }, this);
    if (!chosen)
        return;
    updateColour();
    emit activeProfileChanged();
}

void ProfileSelector::updateColour()
{
    // With no profiles the palette is left as it was and m_blue keeps its last value.
    if (m_wb.document.profiles.empty())
        return;
    // The palette starts from the widget's own, so a profile that has rows puts the combo back to
    // its normal colours.
    m_blue = profileWithoutRows(m_wb.document, m_combo->currentIndex());
    QPalette pal = palette();
    if (m_blue) {
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            pal.setColor(role, Qt::blue);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            pal.setColor(role, Qt::white);
    }
    m_combo->setPalette(pal);
}

} // namespace tesk::gui
