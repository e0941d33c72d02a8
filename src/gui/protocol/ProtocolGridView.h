// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/model/SwitchingTypes.h"
#include "core/protocol/ArrayGenerator.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTableView;

namespace tesk::gui {

class DocumentController;

class CurrentPairsDialog;
class ProtocolGridModel;

/// The measurement grid of the "Protocol" page (`AdvStringGrid1`) and the
/// protocol commands. The grid reads the document through a model; it keeps no
/// copy of the rows.
class ProtocolGridView : public QWidget {
    Q_OBJECT
public:
    /// The generator of the "Arrays" page; nullptr while there is none.
    using GeneratorProvider = std::function<ArrayGenerator*()>;

    ProtocolGridView(DocumentController& controller, QWidget* parent = nullptr, GeneratorProvider generator = {});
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
    /// "Set currents" (menu "Options"): the window "Ввод тока".
    QAction* setCurrentsAction() const { return m_setCurrentsAction; }
    /// The pop-up of column "I, mA", for the grid line last clicked.
    QMenu* currentMenu();
    /// Makes a grid line (0-based) the one the current menu works on, as a right click does.
    void openCurrentMenuAt(int line);
    /// The edition: its rules decide when the current menu opens.
    void setEdition(Edition edition) { m_edition = edition; }
    /// Replaces the "Select current" dialog (tests): items and preset in, the index chosen or nullopt.
    void setCurrentChooser(std::function<std::optional<int>(const std::vector<std::string>&, int)> chooser)
    {
        m_chooseCurrent = std::move(chooser);
    }
    /// Replaces running the "Ввод тока" window modally (tests drive and close it).
    void setCurrentPairsHook(std::function<void(CurrentPairsDialog&)> hook) { m_pairsDialogHook = std::move(hook); }

    /// The commands of the menu "Protocol", in menu order.
    QList<QAction*> protocolMenuActions() const;

    /// Row index shown in the current grid line; -1 when there is none.
    int currentRow() const;
    /// Row index shown in a grid line (0-based); -1 when there is none.
    int rowAtLine(int line) const;
    /// The grid itself (`AdvStringGrid1`).
    QTableView* table() const { return m_grid; }

public slots:
    /// Lists the rows and headers again after the document changed elsewhere.
    void refresh();
    /// Makes the grid line showing row the current one (nothing when the row is not listed).
    void showRow(int row);

signals:
    /// The current grid line now shows this row (-1: none).
    void currentRowChanged(int row);
    /// Text for the status bar after a cell edit: why the edit was refused, or empty once an
    /// edit was accepted.
    void editStatus(const QString& text);
    /// A double click on the "ha,%" cell of a grid line asks for the IP decay of its row
    /// (document row index); whether decays are shown is the receiver's decision.
    void decayRequested(int row);
    /// The "set current to AB" window opens for the source pair of row, or closes (-1).
    void sourcePairEditing(int row);

private:
    void addArrays(bool replace);
    void insertRecord();
    void sortDatum();
    void addReciprocals();
    void assignRepeats();
    void combine(bool sum);
    void stepCurrents(int step, bool selected);
    void setCurrentForClickedPair();
    void editCurrentsByPair();
    void currentsChanged();
    void changed();
    void showMessage(MsgId id);
    QAction* makeAction(const QString& caption, const char* name, std::function<void()> run);

    DocumentController& m_controller;

    const Workbench& m_wb;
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
    QAction* m_setCurrentsAction = nullptr;
    QMenu* m_currentMenu = nullptr;
    int m_menuLine = -1;
    Edition m_edition = Edition::Standard;
    std::function<std::optional<int>(const std::vector<std::string>&, int)> m_chooseCurrent;
    std::function<void(CurrentPairsDialog&)> m_pairsDialogHook;
};

} // namespace tesk::gui
