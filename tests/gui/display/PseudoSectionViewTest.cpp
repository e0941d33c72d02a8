// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/PseudoSectionView.h"
#include "gui/display/PseudoSetupDialog.h"

#include "gui/app/ShellStartup.h"

#include "core/display/XyzFile.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include "../../support/GuiTestApp.h"

#include <QAbstractAxis>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;
using tesk::gui::PseudoSectionView;

namespace {

// Every test starts from the shared QApplication.
QApplication& app() { return test::guiApp(); }

// A section of 8 levels over 40 positions with a smooth positive field.
void fillSection(PseudoSectionView& v, double shift = 0.0)
{
    // Adds 8 × 40 = 320 nodes: x = i + 0.5 l spans 0.5 ... 43 and depth 0.8 l spans 0.8 ... 6.4;
    // with no shift the values lie within 10 ... 110.
    v.ClearNodes();
    for (int l = 1; l <= 8; ++l)
        for (int i = 0; i < 40; ++i)
            v.AddNode(i + 0.5 * l, 0.8 * l, 60 + shift + 50 * std::sin(i / 6.0) * std::cos(l / 4.0));
    // Rebuild, ComputeLevels and Draw in this order, the same order drawEmpty uses.
    v.Rebuild(true);
    v.ComputeLevels();
    v.Draw();
}

// ColourRef to an opaque QRgb; callers mask with 0xFFFFFF to compare colour only.
QRgb pixelOf(ColourRef c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }

// The colour bar's cells as painted: the colour at the middle of each cell, band 0 first.
std::vector<QRgb> paintedCells(PseudoSectionView& v)
{
    const QImage img = v.grab().toImage();
    std::vector<QRgb> out;
    // Samples each colour-bar cell 7 pixels right of the bar's left edge at the cell's vertical
    // middle, alpha masked off.
    for (const ColourBarCell& c : v.colourBar().cells)
        out.push_back(img.pixel(static_cast<int>(v.colourBar().left + 7), static_cast<int>((c.top + c.bottom) / 2)) &
                      0xFFFFFF);
    return out;
}

} // namespace

TEST(PseudoSectionView, RendersSectionAndColourBarOfNPlusOneCells)
{
    app();
    PseudoSectionView v;
    EXPECT_EQ(v.objectName(), "TPseudoSection2d");
    v.resize(900, 420);
    v.show();
    // 6 levels cut the range into 7 bands, hence 7 cells.
    v.engine().settings().levels = 6;
    fillSection(v);
    QCoreApplication::processEvents();
    const QImage img = v.grab().toImage();
    const QRect plot = v.plotRect().toRect();
    ASSERT_GT(plot.width(), 100);
    int coloured = 0, total = 0;
    // Every third pixel inside the plot, 2 pixels in from each edge; a pixel counts as coloured
    // unless all three channels exceed 245, and over half must be coloured.
    for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
        for (int x = plot.left() + 2; x < plot.right() - 2; x += 3) {
            ++total;
            const QColor c = img.pixelColor(x, y);
            coloured += !(c.red() > 245 && c.green() > 245 && c.blue() > 245);
        }
    EXPECT_GT(coloured, total / 2) << "the section is not painted";

    const std::vector<QRgb> cells = paintedCells(v);
    ASSERT_EQ(cells.size(), 7u);
    for (size_t k = 0; k < cells.size(); ++k)
        EXPECT_EQ(cells[k], pixelOf(v.engine().fillColours()[k]) & 0xFFFFFF) << "cell " << k;
    EXPECT_EQ(cells.back(), pixelOf(colour::Red) & 0xFFFFFF); // highest band on top
    // Band 0 is lowest: its top has the larger y.
    EXPECT_GT(v.colourBar().cells.front().top, v.colourBar().cells.back().top);

    // Hiding the colour bar leaves the margin white.
    v.popupMenu()->findChild<QAction*>("displayColorBar")->trigger();
    const QImage hidden = v.grab().toImage();
    const ColourBarCell& mid = v.colourBar().cells[3];
    EXPECT_EQ(hidden.pixel(static_cast<int>(v.colourBar().left + 7), static_cast<int>((mid.top + mid.bottom) / 2)) &
                  0xFFFFFF,
              0xFFFFFFu);
}

TEST(PseudoSectionView, SetupApplyChangesLevelsAndLimits)
{
    app();
    PseudoSectionView v;
    v.resize(900, 420);
    v.show();
    fillSection(v);
    gui::PseudoSetupDialog* dlg = v.setupDialog();
    EXPECT_EQ(dlg->objectName(), "TPseudosetupForm");
    EXPECT_EQ(dlg->windowTitle(), "Contour-section setup");
    // 15 levels is the dialog's starting value, also the default in the settings test.
    EXPECT_EQ(dlg->findChild<QSpinBox*>("numLevels")->value(), 15);
    dlg->findChild<QSpinBox*>("numLevels")->setValue(4);
    dlg->findChild<QSpinBox*>("rightMargin")->setValue(90);
    dlg->setButtonColour("maxContour", rgbColour(0, 200, 200));
    dlg->findChild<QCheckBox*>("userLimits")->setChecked(true);
    // With limits 20 ... 120 and 4 levels the range splits into 5 equal bands of 20, so the levels
    // are 40, 60, 80 and 100.
    dlg->findChild<QLineEdit*>("userMinimum")->setText("20");
    dlg->findChild<QLineEdit*>("userMaximum")->setText("120");
    dlg->findChild<QPushButton*>("apply")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(v.engine().levels(), (std::vector<double>{40, 60, 80, 100}));
    EXPECT_EQ(v.engine().settings().marginRight, 90);
    const std::vector<QRgb> cells = paintedCells(v);
    ASSERT_EQ(cells.size(), 5u);
    // The top cell takes the maxContour colour set above.
    EXPECT_EQ(cells.back(), qRgb(0, 200, 200) & 0xFFFFFF);
    // A field that does not parse gives NoValue, which turns the user limits off.
    dlg->findChild<QLineEdit*>("userMinimum")->setText("abc");
    dlg->findChild<QPushButton*>("apply")->click();
    // The minimum field is rewritten with the data minimum in CompactNumber form.
    EXPECT_EQ(dlg->findChild<QLineEdit*>("userMinimum")->text().toStdString(),
              CompactNumber(v.engine().dataMin(), 0, true));
}

TEST(PseudoSectionView, LogScaleMenuIsRefusedForValuesAtOrBelowZero)
{
    app();
    PseudoSectionView v;
    // A shift of -60 gives values of about -50 ... 50.
    fillSection(v, -60.0); // values go below 0
    QAction* log = v.popupMenu()->findChild<QAction*>("logDataScale");
    ASSERT_TRUE(log);
    // The log action is refused: both the setting and the action's check stay off.
    log->trigger();
    EXPECT_FALSE(v.engine().settings().logScale);
    EXPECT_FALSE(log->isChecked());
    fillSection(v, 0.0); // 10 ... 110
    log->trigger();
    EXPECT_TRUE(v.engine().settings().logScale);
    const auto& L = v.engine().levels();
    ASSERT_GE(L.size(), 3u);
    // With log spacing each gap is wider than the one below it.
    EXPECT_GT(L[2] - L[1], L[1] - L[0]); // logarithmic spacing
}

TEST(PseudoSectionView, SettingsKeptInTheProgramsSettingsUnderTheKey)
{
    app();
    QTemporaryDir dir;
    const QString file = dir.filePath("teskprotocol.in");
    {
        PseudoSectionView v;
        v.engine().settings().levels = 9;
        v.engine().settings().marginLeft = 33;
        v.engine().settings().gridPointsVisible = false;
        v.engine().settings().nodeLimit = 5000;
        QSettings store(file, QSettings::IniFormat);
        v.SaveSettings(store, "ps1");
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString ini = QString::fromUtf8(f.readAll());
    // Settings saved under key ps1 land in a [ps1_colorbar] group.
    EXPECT_TRUE(ini.contains("[ps1_colorbar]")) << ini.toStdString();
    QSettings store(file, QSettings::IniFormat);
    PseudoSectionView w;
    w.LoadSettings(store, "ps1");
    EXPECT_EQ(w.engine().settings().levels, 9);
    EXPECT_EQ(w.engine().settings().marginLeft, 33);
    EXPECT_FALSE(w.engine().settings().gridPointsVisible);
    EXPECT_EQ(w.engine().settings().nodeLimit, 5000);
    PseudoSectionView other;
    other.LoadSettings(store, "ps2"); // another key: defaults
    EXPECT_EQ(other.engine().settings().levels, 15);
}

TEST(PseudoSectionView, SavesPicturesAndXyz)
{
    app();
    QTemporaryDir dir;
    PseudoSectionView v;
    v.resize(700, 350);
    fillSection(v);
    const QString svg = dir.filePath("s.svg");
    // The SVG is parsed as XML; a well-formed file with over 50 elements and no image element
    // shows the bands were written as shapes.
    ASSERT_TRUE(v.savePicture(svg));
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int elements = 0;
    int images = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        elements += xml.isStartElement();
        images += xml.isStartElement() && xml.name() == QLatin1String("image");
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(elements, 50);
    EXPECT_EQ(images, 0) << "the bands must stay vector shapes, not the screen's filled copy";
    EXPECT_TRUE(v.savePicture(dir.filePath("s.png")));
    EXPECT_TRUE(v.savePicture(dir.filePath("s.pdf")));
    EXPECT_GT(QFileInfo(dir.filePath("s.png")).size(), 1000);
    EXPECT_GT(QFileInfo(dir.filePath("s.pdf")).size(), 1000);
    // An extension that is not a supported picture type makes savePicture return false.
    EXPECT_FALSE(v.savePicture(dir.filePath("s.bmpx")));
    ASSERT_TRUE(v.saveXyz(dir.filePath("nodes.txt")));
    // The points are read back from nodes.dat, not the name passed, and must number as many as the
    // engine's nodes.
    const auto pts = readXyzPoints(readFileBytes(dir.filePath("nodes.dat").toStdString()));
    EXPECT_EQ(pts.size(), v.engine().nodes().size());
}

TEST(PseudoSectionView, NodeLimitMessageZoomHookAndCursor)
{
    app();
    PseudoSectionView v;
    QStringList messages;
    v.setMessageHandler([&](const QString& m) { messages << m; });
    // A limit of 5 with 7 nodes added: the message comes once and only 5 nodes are kept.
    v.engine().settings().nodeLimit = 5;
    for (int i = 0; i < 7; ++i)
        v.AddNode(i, i % 2, i);
    EXPECT_EQ(messages, QStringList{"The number of nodes is exceed maximal value"});
    EXPECT_EQ(v.engine().nodes().size(), 5u);

    // Raised again so fillSection's 320 nodes fit.
    v.engine().settings().nodeLimit = 200000;
    v.resize(900, 420);
    v.show();
    fillSection(v);
    // Horizontal labels get an offset of 100 and scale 1, which is why the cursor x below is 100
    // above the data x.
    v.setAxisLabelTransform(Qt::Horizontal, 100.0, 1.0);
    QCoreApplication::processEvents();
    QRectF seen;
    // The hook records the dragged rectangle in data units and returns true only when Alt is held.
    v.setZoomHook([&](const QRectF& r, Qt::KeyboardModifiers mods) {
        seen = r;
        return mods.testFlag(Qt::AltModifier);
    });
    double cx = 0;
    QObject::connect(&v, &PseudoSectionView::cursorMoved, [&](double x, double) { cx = x; });
    const QRectF plot = v.plotRect();
    const QPointF a = plot.topLeft() + QPointF(plot.width() * 0.25, plot.height() * 0.25);
    const QPointF b = plot.topLeft() + QPointF(plot.width() * 0.5, plot.height() * 0.75);
    // Press, move and release are built by hand with Alt and sent straight to the viewport, so no
    // real mouse is needed.
    QMouseEvent press(QEvent::MouseButtonPress, a, v.viewport()->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton,
                      Qt::AltModifier);
    QMouseEvent move(QEvent::MouseMove, b, v.viewport()->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                     Qt::AltModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, b, v.viewport()->mapToGlobal(b), Qt::LeftButton, Qt::NoButton,
                        Qt::AltModifier);
    QCoreApplication::sendEvent(v.viewport(), &press);
    QCoreApplication::sendEvent(v.viewport(), &move);
    QCoreApplication::sendEvent(v.viewport(), &release);
    // The nodes span x 0.5 ... 43, depth 0.8 ... 6.4: a quarter of the way and half of it.
    const double x0 = 0.5 + 0.25 * 42.5, x1 = 0.5 + 0.5 * 42.5;
    // x0 = 11.125 and x1 = 21.75; the top is 0.8 + 1.4 = 2.2.
    EXPECT_NEAR(seen.left(), x0, 0.5);
    EXPECT_NEAR(seen.right(), x1, 0.5);
    EXPECT_NEAR(seen.top(), 0.8 + 0.25 * 5.6, 0.2);
    EXPECT_NEAR(cx, x1 + 100.0, 0.5); // cursor x carries the label offset
}

TEST(PseudoSectionView, GridPointsArePaintedAndLabelledUnderTheCursor)
{
    app();
    PseudoSectionView v;
    v.resize(700, 350);
    fillSection(v);
    v.show();
    QCoreApplication::processEvents();
    // Node 140 is level 4, position 20: x = 22, depth 3.2; the nodes span x 0.5 ... 43, depth 0.8 ... 6.4.
    const QRectF plot = v.plotRect();
    // Node index is (level - 1) × 40 + position, so 140 = 3 × 40 + 20; its pixel comes from
    // scaling within the node span.
    const QPointF at(plot.left() + (22.0 - 0.5) / 42.5 * plot.width(), plot.top() + (3.2 - 0.8) / 5.6 * plot.height());
    // Looks for a pure black pixel in the 5 × 5 square around the node, where a grid circle is
    // painted.
    auto blackNear = [&](const QImage& img) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (img.pixel(qRound(at.x()) + dx, qRound(at.y()) + dy) == qRgb(0, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(blackNear(v.grab().toImage()));
    QMouseEvent over(QEvent::MouseMove, at, v.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.viewport(), &over);
    // Hovering over the node shows its label as the tool-tip.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), v.engine().nodes()[140].label);
    // Switched off from the menu: no circles and no label.
    v.findChild<QAction*>(QStringLiteral("displayGridPoint"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(blackNear(v.grab().toImage()));
    // A known tool-tip is put up first, so an unchanged text proves the move no longer labels the
    // node.
    QToolTip::showText(v.mapToGlobal(QPoint(0, 0)), QStringLiteral("before"), &v);
    QCoreApplication::sendEvent(v.viewport(), &over);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("before"));
}

TEST(PseudoSectionView, SectionWithoutValuesSaysSoInPlaceOfTheChart)
{
    app();
    PseudoSectionView v;
    v.resize(700, 350);
    v.show();
    // Clears the nodes and runs fillSection's draw sequence with nothing in it.
    auto drawEmpty = [&v] {
        v.ClearNodes();
        v.Rebuild(true);
        v.ComputeLevels();
        v.Draw();
        QCoreApplication::processEvents();
    };
    // Painted text: dark pixels in the middle band of the chart, where an empty plot is white.
    auto darkInTheMiddle = [&v] {
        const QImage img = v.grab().toImage();
        int dark = 0;
        for (int y = img.height() * 2 / 5; y < img.height() * 3 / 5; ++y)
            for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
                dark += qGray(img.pixel(x, y)) < 160;
        return dark;
    };
    EXPECT_TRUE(v.emptyMessage().isEmpty()) << "nothing drawn yet";
    drawEmpty();
    EXPECT_EQ(v.emptyMessage(), "No values to show");
    // The caption is put into the message.
    v.setParameterCaption("apparent polarizability");
    EXPECT_EQ(v.emptyMessage(), "No values of apparent polarizability to show");
    QCoreApplication::processEvents();
    // Over 20 dark pixels in the middle band show the message is painted.
    EXPECT_GT(darkInTheMiddle(), 20);
    for (QAbstractAxis* axis : v.chart()->axes())
        EXPECT_FALSE(axis->isVisible()) << "no 0 ... 1 axes around the message";

    fillSection(v);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.emptyMessage().isEmpty());
    for (QAbstractAxis* axis : v.chart()->axes())
        EXPECT_TRUE(axis->isVisible());

    // Switching to Russian and redrawing gives the translated message with the caption in quotes.
    ASSERT_TRUE(gui::installTranslators(Language::Russian));
    drawEmpty();
    const QString russian = v.emptyMessage();
    // Deleting the installed translators removes them from the application, so later tests see
    // English text again.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
    EXPECT_EQ(russian, QString::fromUtf8("Нет значений «apparent polarizability» для отображения"));
}

TEST(PseudoSectionView, SavePictureKeepsATypedExtensionOfAnOfferedType)
{
    app();
    PseudoSectionView v;
    v.resize(500, 300);
    fillSection(v);
    // One save: the name typed in the dialog, the filter picked, the file expected on disk and its
    // first bytes.
    struct Case {
        QString typed, filter, written;
        QByteArray magic;
    };
    const QString svg = "SVG files (*.svg)", png = "PNG files (*.png)", pdf = "PDF files (*.pdf)";
    // A typed extension of any offered type wins over the picked filter, upper case included; no
    // extension, or one not offered, gets the filter's extension appended; the first bytes are the
    // standard PNG, PDF and XML signatures.
    const std::vector<Case> cases = {
        {"pseudo.png", svg, "pseudo.png", "\x89PNG"}, {"pseudo.PDF", png, "pseudo.PDF", "%PDF"},
        {"pseudo.svg", pdf, "pseudo.svg", "<?xml"},   {"pseudo", png, "pseudo.png", "\x89PNG"},
        {"pseudo.v2", pdf, "pseudo.v2.pdf", "%PDF"},  {"pseudo.txt", svg, "pseudo.txt.svg", "<?xml"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so the listing holds only this case's file.
        QTemporaryDir dir;
        QString offered;
        // The file dialog is replaced by a function that records the offered filters, picks the
        // case's filter and returns the typed name.
        v.setSaveFileDialog([&](const QString&, const QString& filters, QString* filter) {
            offered = filters;
            *filter = c.filter;
            return dir.filePath(c.typed);
        });
        v.findChild<QAction*>(QStringLiteral("savePicture"))->trigger();
        // SVG, PNG and PDF are offered in that order, separated by ;;.
        EXPECT_EQ(offered, svg + ";;" + png + ";;" + pdf);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.written}) << c.typed.toStdString();
        QFile f(dir.filePath(c.written));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written.toStdString();
        EXPECT_TRUE(f.read(16).startsWith(c.magic)) << c.written.toStdString();
    }
}

TEST(PseudoSectionView, PrintPreviewOpensLargeWithThePageFittedToItsWidth)
{
    app();
    PseudoSectionView v;
    v.resize(700, 350);
    fillSection(v);
    v.show();
    bool seen = false;
    // The hook gets the dialog before it would run; it is shown, measured and rejected so the test
    // never blocks.
    v.setPrintPreviewHook([&](QPrintPreviewDialog& dialog) {
        seen = true;
        dialog.show();
        QCoreApplication::processEvents();
        const QSize available = v.screen()->availableGeometry().size();
        // The dialog takes 80% of the screen's available size, within 2 pixels.
        EXPECT_NEAR(dialog.width(), 0.8 * available.width(), 2);
        EXPECT_NEAR(dialog.height(), 0.8 * available.height(), 2);
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        // The page is fitted to the width, at a zoom above 0.3.
        EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
        EXPECT_GT(preview->zoomFactor(), 0.3);
        dialog.reject();
    });
    v.findChild<QAction*>(QStringLiteral("printPreview"))->trigger();
    // Proves the hook ran.
    EXPECT_TRUE(seen);
}
