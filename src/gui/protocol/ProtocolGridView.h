// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/protocol/ArrayGenerator.h"

#include <QWidget>

#include <functional>

class QAction;
class QTableView;

namespace tesk::gui {

class ProtocolGridModel;

/// The measurement grid of the "Protocol" page (`AdvStringGrid1`) and the
/// protocol commands. The grid reads the document through a model; it keeps no
/// copy of the rows.
class ProtocolGridView : public QWidget {
    Q_OBJECT
public:
    /// The generator of the "Arrays" page; nullptr while there is none.
    using GeneratorProvider = std::function<ArrayGenerator*()>;

    ProtocolGridView(Workbench& wb, QWidget* parent = nullptr, GeneratorProvider generator = {});
    ~ProtocolGridView() override;

    /// The grid (`AdvStringGrid1`).
    QTableView* grid() const { return m_grid; }
    /// Replaces the modal message box (tests).
    void setMessageHook(std::function<void(const QString&)> hook) { m_message = std::move(hook); }
    /// Sets where "Create new protocol" and "Add array to protocol" take their arrays.
    void setGeneratorProvider(GeneratorProvider generator) { m_generator = std::move(generator); }

    /// "Create new protocol" (tool bar).
    QAction* createProtocolAction() const { return m_createAction; }
    /// "Add array to protocol" (tool bar and menu "Protocol").
    QAction* addArrayAction() const { return m_addArrayAction; }
    /// "Add record to protocol".
    QAction* addRecordAction() const { return m_addRecordAction; }
    /// "Sort protocol".
    QAction* sortProtocolAction() const { return m_sortProtocolAction; }
    /// "Sort datum" (Ctrl+S).
    QAction* sortDatumAction() const { return m_sortDatumAction; }
    /// "Add reciprocal measurements".
    QAction* addReciprocalsAction() const { return m_reciprocalsAction; }
    /// "Assign repeated measurements".
    QAction* assignRepeatsAction() const { return m_repeatsAction; }
    /// "AMN+BMN->AMNB" (menu "Options").
    QAction* combineSumAction() const { return m_combineSumAction; }
    /// "AMN+BMN->AMNA" (menu "Options").
    QAction* combineDifferenceAction() const { return m_combineDifferenceAction; }
    /// The commands of the menu "Protocol", in menu order.
    QList<QAction*> protocolMenuActions() const;

    /// Row index shown in the current grid line; -1 when there is none.
    int currentRow() const;

public slots:
    /// Lists the rows and headers again after the document changed elsewhere.
    void refresh();
    /// Makes the grid line showing row the current one (nothing when the row is not listed).
    void showRow(int row);

signals:
    /// A command or an edit changed the document.
    void documentChanged();
    /// The current grid line now shows this row (-1: none).
    void currentRowChanged(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addArrays(bool replace);
    void insertRecord();
    void sortDatum();
    void addReciprocals();
    void assignRepeats();
    void combine(bool sum);
    void changed();
    void showMessage(MsgId id);
    QAction* makeAction(const QString& caption, const char* name, std::function<void()> run);

    Workbench& m_wb;
    GeneratorProvider m_generator;
    std::function<void(const QString&)> m_message;
    ProtocolGridModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    int m_lastRow = -1;

    QAction* m_createAction = nullptr;
    QAction* m_addArrayAction = nullptr;
    QAction* m_addRecordAction = nullptr;
    QAction* m_sortProtocolAction = nullptr;
    QAction* m_sortDatumAction = nullptr;
    QAction* m_reciprocalsAction = nullptr;
    QAction* m_repeatsAction = nullptr;
    QAction* m_combineSumAction = nullptr;
    QAction* m_combineDifferenceAction = nullptr;
};

} // namespace tesk::gui
