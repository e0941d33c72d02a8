// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "ShellTestSupport.h"
#include "gui/DocumentController.h"
#include "gui/app/SoundingExportDialog.h"
#include "gui/app/TableImportWindow.h"

#include "core/model/ChangeStep.h"
#include "core/model/Placement.h"
#include "core/numeric/FileIo.h"

#include "../../support/DocumentFixtures.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

using namespace tesk;
using tesk::gui::MainWindow;

namespace {

// Schlumberger readings at x = 50 and x = 20 (AB/2 1.5, 2.5, 4; MN 1) on a 0.5 m line.
Document soundingDocument()
{
    // The helper at() turns a position in metres into an electrode index by dividing by the 0.5 m
    // spacing. For example, centre 50 with AB/2 1.5 gives A = at(48.5) = 97, B = 103, M = 99 and N
    // = 101. The widest reach is at(54) = 108, which stays inside the 141 electrodes.
    Document doc = test::lineDocument(141, 0.5);
    auto at = [](double x) { return static_cast<int>(x / 0.5); };
    for (double centre : {50.0, 20.0})
        for (double half : {1.5, 2.5, 4.0}) {
            // Rows are pushed centre by centre, so rows 0 to 2 belong to x = 50 and rows 3 to 5 to
            // x = 20. The import below targets rows 0 and 3, the AB/2 1.5 reading of each centre.
            MeasurementRow r = test::row(at(centre - half), at(centre + half), at(centre - 0.5), at(centre + 0.5));
            // ObservedUI gets 2.5, 3.5 or 5.0, so every row counts as measured. Current holds an
            // index into the current table, not a value in amperes.
            r[col::ObservedUI] = 1.0 + half;
            r[col::Current] = 1;
            doc.measurements.push_back(r);
        }
    finishChange(doc, Change::Document);
    return doc;
}

// Members are built in declaration order. The temporary folder must exist before its path names
// the settings file. The comma expression in app runs guiApp() before the MainWindow member is
// constructed.
struct Window {
    QTemporaryDir folder;
    bool app = (test::guiApp(), true);
    // The settings file lives inside the temporary folder, so the test reads and writes only
    // there.
    MainWindow w{gui::ShellOptions{Edition::Standard, folder.filePath("teskprotocol.ini")}};
    test::RecordedDialogs dialogs;
    QString saveTo;
    explicit Window(Document doc)
    {
        dialogs.attach(w);
        gui::ShellDialogs d;
        // Messages are recorded instead of shown, so a test can check that an error was reported.
        d.message = [this](const QString& t) { dialogs.messages << t; };
        // The save dialog ignores its filters and title and answers with whatever saveTo holds at
        // that moment. A test must therefore set saveTo before it triggers a save.
        d.saveFileName = [this](const QStringList&, int&, const QString&) { return saveTo; };
        w.setDialogs(d);
        w.controller()->replaceDocument(std::move(doc));
    }
    Document& doc() { return w.workbench().document; }
    std::string file(const char* name, const std::string& text)
    {
        const std::string path = folder.filePath(name).toStdString();
        // Binary mode writes the text byte for byte. The temporary stream is flushed and closed at
        // the end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

} // namespace

TEST(ImportExportActions, ImportWindowMergesAndRemembersTheColumns)
{
    Window t(soundingDocument());
    const std::string table = t.file("field.txt", "nr U\n1 2.5\n4 3\n");
    ASSERT_TRUE(t.w.importTableFile(QString::fromStdString(table)));
    gui::TableImportWindow* window = t.w.tableImportWindow();
    ASSERT_TRUE(window->isVisible());
    // Model layout: row 0 holds the column assignment (yellow), row 1 the unit, and row 2 onward
    // the file's lines. That is why the header "nr" sits at row 2, column 1.
    QAbstractItemModel* model = window->view()->model();
    EXPECT_EQ(model->index(2, 1).data().toString(), "nr");
    EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // While a column is assigned "None", its unit cell cannot be edited.
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable) << "no unit for \"None\"";
    ASSERT_TRUE(model->setData(model->index(0, 1), "Ind"));
    ASSERT_TRUE(model->setData(model->index(0, 2), "A1-V"));
    // Choosing a type fills its unit with the first one that type offers. setData then refuses a
    // unit outside that list, such as "kV".
    EXPECT_EQ(model->index(1, 2).data().toString(), "uV") << "the type's first unit";
    ASSERT_TRUE(model->setData(model->index(1, 2), "V"));
    EXPECT_FALSE(model->setData(model->index(1, 2), "kV"));
    // The start line is taken from the current row. Row 3 is the first data line "1 2.5", so the
    // header row is skipped.
    window->view()->setCurrentIndex(model->index(3, 1));
    window->startButton()->click();
    EXPECT_EQ(window->grid().startLine, 3);
    EXPECT_EQ(model->index(3, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    window->okButton()->click();
    EXPECT_FALSE(window->isVisible());
    // nr 1 and nr 4 reach rows 0 and 3, and the values in V are stored as 2.5 → 2500 and 3 → 3000.
    EXPECT_EQ(t.doc().measurements[0][col::Voltage], 2500);
    EXPECT_EQ(t.doc().measurements[3][col::Voltage], 3000);

    // The next table opens with the same column assignment and start line.
    const std::string second = t.file("second.txt", "x y\n2 1\n");
    ASSERT_TRUE(t.w.importTableFile(QString::fromStdString(second)));
    EXPECT_EQ(window->grid().cells[0][1], "Ind");
    EXPECT_EQ(window->grid().cells[1][2], "V");
    // The remembered assignment and start line are applied even though the new header reads "x y".
    EXPECT_EQ(window->grid().startLine, 3);
    window->reject();

    // A damaged workbook says why and leaves the window's grid alone.
    const std::string broken = t.file("broken.xlsx", "PK\x03\x04 not really a workbook");
    EXPECT_FALSE(t.w.importTableFile(QString::fromStdString(broken)));
    ASSERT_FALSE(t.dialogs.messages.isEmpty());
    // Cell [2][1] still shows "x" from the second table, so the failed import left the grid
    // untouched.
    EXPECT_EQ(window->grid().cells[2][1], "x");
}

TEST(ImportExportActions, IpExportsWriteTheirFiles)
{
    Window t(soundingDocument());
    const QString ip2 = t.folder.filePath("line.ip2");
    ASSERT_TRUE(t.w.exportIp2To(ip2));
    // rfind with start position 0 only matches at the beginning, so this checks that the file
    // starts with "times ".
    EXPECT_EQ(readFileBytes(ip2.toStdString()).rfind("times ", 0), 0u);

    t.w.findChild<QAction*>("N1d1")->trigger();
    gui::SoundingExportDialog* dialog = t.w.soundingExportDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog opens on page 0. Page 2 is visited only to check that its AB length list is
    // filled and starts on "ALL".
    EXPECT_EQ(dialog->pages()->currentIndex(), 0) << "symmetric arrays only";
    dialog->pages()->setCurrentIndex(2);
    ASSERT_GT(dialog->abLengthBox()->count(), 0);
    EXPECT_EQ(dialog->abLengthBox()->currentText(), "ALL");
    dialog->pages()->setCurrentIndex(0);
    dialog->findChild<QSpinBox*>("SpinEdit1")->setValue(3);
    t.saveTo = t.folder.filePath("soundings");
    // saveTo has no extension. save() adds ".tlf" and returns the full path it wrote.
    EXPECT_EQ(dialog->save(), t.folder.filePath("soundings.tlf"));
    const std::string tlf = readFileBytes(t.folder.filePath("soundings.tlf").toStdString());
    EXPECT_NE(tlf.find("ro_a "), std::string::npos) << tlf;
    EXPECT_TRUE(dialog->isVisible()) << "the window stays open";
}
