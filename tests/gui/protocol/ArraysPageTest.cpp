// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/ArraysPage.h"
#include "gui/DocumentController.h"

#include "core/cableset/CableSet.h"
#include "core/numeric/FileIo.h"
#include "gui/app/ShellStartup.h"
#include "gui/protocol/SchemeView.h"

#include "../../support/GuiTestApp.h"
#include "../../support/PlannedCable.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tesk;
using namespace tesk::gui;

using tesk::test::makeCable;

namespace {

// Drives the array-generator page through its widgets and checks what reaches the workbench. The
// type and subtype boxes store their choice in the workbench settings. Showing the page with a new
// electrode count rebuilds the level grid from the cable. Each grid edit regenerates the array
// set, whose size appears twice in the scheme status line. Every test builds its own Fixture or
// workbench and controller, so the tests share only the QApplication from app(), which must exist
// before any widget is made. Saving goes through injected dialog callbacks, so no real dialog
// opens.
QApplication& app() { return test::guiApp(); }

// A workbench with a 24-electrode cable and its generator page, shown.
struct Fixture {
    Workbench wb;
    // Declared after wb because it is initialised from it; C++ initialises members in declaration
    // order, so swapping the two would hand the controller an unconstructed workbench.
    DocumentController controller{wb};
    // Held by pointer so the page can be created in the constructor body, after the cable has been
    // put into the workbench.
    std::unique_ptr<ArraysPage> page;

    // Passing show = false lets a test change the settings before the page is first shown, which
    // is when the page restores its saved selection.
    explicit Fixture(int electrodes = 24, bool show = true)
    {
        // The application comes first because widgets cannot be built without it; the cable is
        // made before the page so the first show sees it.
        app();
        makeCable(wb, electrodes);
        page = std::make_unique<ArraysPage>(controller);
        page->resize(900, 700);
        if (show)
            this->show();
    }
    void show()
    {
        page->show();
        // Lets the work the page does on being shown run now, so assertions made straight after
        // show() see the rebuilt grid and status.
        QApplication::processEvents();
    }
    // Looks a child up by object name; a missing widget gives null, which callers guard with
    // ASSERT or simply dereference.
    template <class W> W* find(const char* name) { return page->findChild<W*>(name); }
    QString status() { return find<QLabel>("schemeStatus")->text(); }
    // Both counts in the status line are the same number here, e.g. statusFor(84) gives "Number
    // set datum 84, All data number 84".
    QString statusFor(int n) { return QString("Number set datum %1, All data number %1").arg(n); }
};

} // namespace

TEST(ArraysPage, ShowsTheDefaultTypeAndRebuildsWhenTheCableChanges)
{
    Fixture f;
    auto* typeBox = f.find<QComboBox>("typeBox");
    auto* subtypeBox = f.find<QComboBox>("subtypeBox");
    auto* grid = f.find<QTableWidget>("levelGrid");
    ASSERT_TRUE(typeBox && subtypeBox && grid && f.find<QTabWidget>("generatorPages"));
    EXPECT_EQ(f.find<QTabWidget>("generatorPages")->tabText(0), "Settings");
    EXPECT_EQ(f.find<QTabWidget>("generatorPages")->tabText(1), "Scheme");
    EXPECT_EQ(typeBox->currentText(), "Pole-dipole A-MN");
    EXPECT_EQ(subtypeBox->count(), 3);
    EXPECT_FALSE(f.find<QLabel>("arrayPicture")->pixmap().isNull());

    // For the default type the grid has two rows fewer than there are electrodes: 24 electrodes
    // give 22 rows and, further down, 30 give 28.
    ASSERT_EQ(grid->rowCount(), 22);
    ASSERT_EQ(grid->columnCount(), 12);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "A0");
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "3 x a");
    // Column 1 holds the level's read-only spacing text, column 2 a check box, and column 3 the
    // step followed by K in brackets.
    EXPECT_EQ(grid->item(0, 1)->text(), "7.50");
    EXPECT_EQ(grid->item(0, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(0, 3)->text(), "1 [63]");
    EXPECT_FALSE(grid->item(0, 4)->flags() & Qt::ItemIsUserCheckable) << "absent cell";
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);

    // The status line and the scheme view both have to agree with the generator's own count of
    // generated arrays.
    const int generated = f.page->generator().generatedCount();
    EXPECT_GT(generated, 0);
    EXPECT_EQ(f.status(), f.statusFor(generated));
    EXPECT_EQ(f.page->schemeView()->scheme().points.size(), static_cast<size_t>(generated));

    // Showing again with the same cable keeps the user's cells; a new electrode
    // count rebuilds.
    grid->item(0, 2)->setCheckState(Qt::Unchecked);
    f.page->hide();
    f.show();
    // Hiding and showing again with an unchanged cable must not rebuild, so the box the user
    // cleared stays cleared.
    EXPECT_EQ(grid->item(0, 2)->checkState(), Qt::Unchecked);
    f.page->hide();
    // A different electrode count forces a rebuild, which brings back the default checked state.
    makeCable(f.wb, 30);
    f.show();
    EXPECT_EQ(grid->rowCount(), 28);
    EXPECT_EQ(grid->item(0, 2)->checkState(), Qt::Checked);
}

// The captions follow the interface language; the Russian ones are the texts the core names the types by.
TEST(ArraysPage, CaptionsFollowTheInterfaceLanguage)
{
    // Indexed by type number, in the same order as the entries of the type box.
    const QStringList english = {"Pole-pole A-M",  "Pole-dipole A-MN",    "Dipole-dipole AB-MN",
                                 "Wenner A-M-N-B", "Schlumberger A-MN-B", "Gradient A-MN-B"};
    for (const Language lang : {Language::English, Language::Russian}) {
        app();
        ASSERT_TRUE(installTranslators(lang));
        Workbench wb;
        DocumentController controller(wb);
        // Built while the translators are installed, so the captions checked below must have been
        // fixed at construction, since the translators are gone by then.
        ArraysPage page(controller);
        // Deleting the translators uninstalls them for the next case and test.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
        auto* pages = page.findChild<QTabWidget*>("generatorPages");
        auto* typeBox = page.findChild<QComboBox*>("typeBox");
        ASSERT_EQ(typeBox->count(), ArrayTypeCount);
        const bool russian = lang == Language::Russian;
        EXPECT_EQ(pages->tabText(0), russian ? QString::fromUtf8("Настройки") : "Settings");
        EXPECT_EQ(pages->tabText(1), russian ? QString::fromUtf8("Схема") : "Scheme");
        for (int t = 0; t < ArrayTypeCount; ++t) {
            // In Russian the box shows the core's own caption unchanged; the explicit size is
            // passed because a string_view need not end in a null.
            const std::string_view core = arrayTypeCaption(t);
            EXPECT_EQ(typeBox->itemText(t),
                      russian ? QString::fromUtf8(core.data(), static_cast<qsizetype>(core.size())) : english[t])
                << t;
        }
    }
}

TEST(ArraysPage, TypeAndSubtypeGoToTheSettings)
{
    Fixture f;
    auto* typeBox = f.find<QComboBox>("typeBox");
    auto* subtypeBox = f.find<QComboBox>("subtypeBox");
    // A subtype change is written to the settings straight away, with no separate apply step.
    subtypeBox->setCurrentIndex(2);
    EXPECT_EQ(f.wb.settings.arraySubtype, 2);

    typeBox->setCurrentIndex(3);
    EXPECT_EQ(f.wb.settings.arrayType, 3);
    EXPECT_EQ(f.wb.settings.arraySubtype, 0) << "a type change selects the first subtype";
    EXPECT_EQ(subtypeBox->currentText(), "Alpha A-M-N-B");
    // Type 3 with 24 electrodes has 7 levels.
    EXPECT_EQ(f.find<QTableWidget>("levelGrid")->rowCount(), 7);
    EXPECT_EQ(f.find<QTableWidget>("levelGrid")->horizontalHeaderItem(2)->text(), "1 x a");
    EXPECT_EQ(f.find<QTableWidget>("levelGrid")->item(0, 3)->text(), "1 [31]");
    subtypeBox->setCurrentIndex(1); // beta: three times the alpha factor
    EXPECT_EQ(f.find<QTableWidget>("levelGrid")->item(0, 3)->text(), "1 [94]");
    EXPECT_EQ(f.wb.settings.arraySubtype, 1);

    // Type 4 has a single subtype, so the box is disabled; type 5 has two and re-enables it.
    typeBox->setCurrentIndex(4);
    EXPECT_FALSE(subtypeBox->isEnabled());
    EXPECT_EQ(subtypeBox->count(), 1);
    typeBox->setCurrentIndex(5);
    EXPECT_TRUE(subtypeBox->isEnabled());
    EXPECT_EQ(subtypeBox->count(), 2);
}

TEST(ArraysPage, RestoresTheSavedSelectionWhenFirstShown)
{
    // Not shown yet, so the saved type and subtype below are already in place when the first show
    // restores them.
    Fixture f(48, false);
    f.wb.settings.arrayType = 5;
    f.wb.settings.arraySubtype = 1;
    f.show();
    EXPECT_EQ(f.find<QComboBox>("typeBox")->currentIndex(), 5);
    EXPECT_EQ(f.find<QComboBox>("subtypeBox")->currentIndex(), 1);
    // A reference generator run through inputs, levels, default selection and generation; the sets
    // match only if the page follows the same order with the same inputs.
    ArrayGenerator expected;
    expected.setInputs(generatorInputs(f.wb.document, "500", "1", "2000"));
    expected.BuildLevels(5, 1);
    expected.ApplyDefaultSelection(5);
    expected.Generate(5, 1);
    EXPECT_EQ(f.page->generator().generatedSet(), expected.generatedSet());
}

TEST(ArraysPage, CheckBoxesStepsAndSelectionRegenerate)
{
    Fixture f;
    f.find<QComboBox>("typeBox")->setCurrentIndex(3);
    auto* grid = f.find<QTableWidget>("levelGrid");
    const int all = f.page->generator().generatedCount();
    // Seven levels of 21, 18, 15, 12, 9, 6 and 3 arrays, 84 in all.
    ASSERT_EQ(all, 21 + 18 + 15 + 12 + 9 + 6 + 3);

    // Clearing level 1's box drops its 18 arrays.
    grid->item(1, 2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.status(), f.statusFor(all - 18));

    // A step of 3 keeps every third of level 0's 21 arrays, 7 of them, so the count becomes 84 -
    // 18 - 21 + 7 = 52.
    grid->item(0, 3)->setText("3");
    EXPECT_EQ(grid->item(0, 3)->text(), "3 [31.4]") << "K in compact text after an edit";
    EXPECT_EQ(f.status(), f.statusFor(all - 18 - 21 + 7));
    // Zero, negative, fractional and non-numeric steps are refused; the cell goes back to its last
    // accepted text and the stored step stays 3.
    for (const char* bad : {"0", "-1", "2.5", "x"}) {
        grid->item(0, 3)->setText(bad);
        EXPECT_EQ(grid->item(0, 3)->text(), "3 [31.4]") << bad;
    }
    EXPECT_EQ(f.page->generator().levels()[0].cells[0].step, 3);

    // Grid column 3 maps to the level's cell 0, so this selects level 2, cell 0, and the scheme
    // marks that level's 15 points.
    grid->setCurrentCell(2, 3);
    EXPECT_EQ(f.page->generator().selectedLevel(), 2);
    EXPECT_EQ(f.page->generator().selectedCell(), 0);
    int selected = 0;
    for (const SchemePoint& p : f.page->schemeView()->scheme().points)
        selected += p.selected;
    EXPECT_EQ(selected, 15);
}

TEST(ArraysPage, VoltageColoursFollowTheLimits)
{
    Fixture f(24, false);
    // Set before the first show so the limit is already in force when the grid is coloured.
    f.wb.settings.maxVoltage = "10";
    f.wb.settings.arrayType = 0;
    f.show();
    auto* grid = f.find<QTableWidget>("levelGrid");
    // 1 mA * 500 ohm m / K: 15.9 mV at K = 31.4 (red), 7.96 mV at 62.8 (black).
    EXPECT_EQ(grid->item(0, 3)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid->item(1, 3)->foreground().color(), QColor(Qt::black));
    // In the pole-pole layout the grid's column-2 header reads "M".
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "M");
}

TEST(ArraysPage, SaveProtocolWritesThePlainTextFile)
{
    Fixture f(8);
    const auto dir = std::filesystem::temp_directory_path() / "tesk-arrays-page";
    std::filesystem::create_directories(dir);
    QStringList errors;
    QString chosen = QString::fromStdString((dir / "prot.txt").string());
    // Three callbacks: a file chooser that also fills in the extension, an error sink, and a
    // question callback left empty because a text protocol asks nothing.
    f.page->setDialogs({[&](QString& ext) {
                            ext = ".txt";
                            return chosen;
                        },
                        [&](const QString& e) { errors << e; },
                        {}});
    f.find<QToolButton>("saveProtocolButton")->click();
    // The page writes to the chosen name with 1 inserted before the extension, so prot.txt becomes
    // prot1.txt.
    const std::string text = readFileBytes((dir / "prot1.txt").string());
    // rfind at position 0 is a starts-with test: a header line, then the first array, with -1 in
    // the B column.
    EXPECT_EQ(text.rfind("#  A   B   M   N\r\n0 -1 1 2\r\n", 0), 0u) << text;
    // One line per generated array plus the header, each ending in CRLF.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), f.page->generator().generatedCount() + 1);
    EXPECT_TRUE(errors.isEmpty());

    // An unwritable path has to come back as exactly one error through the hook rather than an
    // exception or silence.
    chosen = "/nonexistent-dir/prot.txt";
    f.page->saveProtocol();
    EXPECT_EQ(errors.size(), 1);
    std::filesystem::remove_all(dir);
}

TEST(ArraysPage, EmptyCableSetBuildsNothing)
{
    app();
    Workbench wb;
    DocumentController controller(wb);
    ArraysPage page(controller);
    page.show();
    QApplication::processEvents();
    // With no electrodes there are no levels to build, and the status line shows zero for both
    // counts.
    EXPECT_EQ(page.grid()->rowCount(), 0);
    EXPECT_TRUE(page.generator().levels().empty());
    EXPECT_EQ(page.findChild<QLabel*>("schemeStatus")->text(), "Number set datum 0, All data number 0");
    // Even with nothing to build, the chosen type is still stored in the settings.
    page.findChild<QComboBox*>("typeBox")->setCurrentIndex(2);
    EXPECT_EQ(wb.settings.arrayType, 2);
    EXPECT_TRUE(page.generator().levels().empty());
}

TEST(ArraysPage, SaveProtocolWritesTheAbemFileAfterTheChannelQuestion)
{
    Fixture f(8);
    const auto dir = std::filesystem::temp_directory_path() / "tesk-arrays-page-abem";
    std::filesystem::create_directories(dir);
    QStringList errors, asked;
    const QString chosen = QString::fromStdString((dir / "prot.xml").string());
    // Kept in an optional so the test can later reset it, which the question callback passes back
    // as a cancelled dialog.
    std::optional<QString> answer = QString("2");
    f.page->setDialogs({[&](QString& ext) {
                            ext = ".xml";
                            return chosen;
                        },
                        [&](const QString& e) { errors << e; },
                        [&](const QString& caption, const QString& question, const QString&) {
                            asked << caption + " " + question;
                            return answer;
                        }});
    f.page->saveProtocol();
    // Only the ABEM format asks a question: the caption gives the channel range and is joined with
    // the question text.
    EXPECT_EQ(asked, QStringList{"1..20 Enter channel number"});
    const std::string text = readFileBytes((dir / "prot1.xml").string());
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 80);
    // Two channels: no measure holds more than two receivers.
    size_t pos = 0;
    // Walks each Measure element and counts the Rx tags that come before its closing tag.
    while ((pos = text.find("<Measure>", pos)) != std::string::npos) {
        const size_t end = text.find("</Measure>", pos);
        int rx = 0;
        for (size_t p = text.find("<Rx>", pos); p != std::string::npos && p < end; p = text.find("<Rx>", p + 1))
            ++rx;
        EXPECT_GE(rx, 1);
        EXPECT_LE(rx, 2);
        pos = end;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(";").toStdString();
    answer.reset(); // cancelled: nothing more is written
    // The first file is removed so that its absence after the cancelled save shows nothing was
    // written.
    std::filesystem::remove(dir / "prot1.xml");
    f.page->saveProtocol();
    EXPECT_FALSE(std::filesystem::exists(dir / "prot1.xml"));
    std::filesystem::remove_all(dir);
}
