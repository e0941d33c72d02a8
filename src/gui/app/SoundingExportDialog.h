// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/SoundingExport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace tesk::gui {

/// "Export to TeskIP1d": the four array pages and their options; "Save"
/// (`BitBtn1`) writes the soundings of the page shown and leaves the window open.
class SoundingExportDialog : public QDialog {
    Q_OBJECT
public:
    /// saveFileName asks where to write (empty when cancelled).
    SoundingExportDialog(const Document& doc, std::function<QString()> saveFileName, QWidget* parent = nullptr);

    /// Sets the controls as `openSoundingExport` prepares them.
    void prepare();
    /// The options the controls hold on the page shown.
    SoundingOptions options() const;
    /// "Save": collects and writes; the path written, empty when nothing was.
    QString save();

    QTabWidget* pages() const { return m_pages; }
    QComboBox* abLengthBox() const { return m_abLength; }

signals:
    /// A file was written; the message says how many soundings.
    void written(const QString& path, int soundings);
    /// Writing failed; the reason.
    void failed(const QString& reason);

private:
    void fillAbLengthBox();

    const Document& m_doc;
    std::function<QString()> m_saveFileName;
    std::vector<double> m_lengths;
    QTabWidget* m_pages = nullptr;
    QCheckBox* m_swap = nullptr;      // CheckBox5
    QCheckBox* m_transform = nullptr; // CheckBox1
    QCheckBox* m_forward = nullptr;   // CheckBox2
    QCheckBox* m_bottom = nullptr;    // CheckBox3
    QComboBox* m_abLength = nullptr;  // ComboBox2
    QCheckBox* m_separate = nullptr;  // CheckBox4
    QComboBox* m_point = nullptr;     // ComboBox1
    QSpinBox* m_minPoints = nullptr;  // SpinEdit1
    QPushButton* m_save = nullptr;    // BitBtn1
};

} // namespace tesk::gui
