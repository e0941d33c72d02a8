// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The IP selector and the "IP decay" tool window: the decay of one row, deleting
// its windows and removing a constant offset from it. Commands that change rows
// end in finishChange(doc, Change::Values) when a row changed.
#pragma once

#include "core/model/Document.h"
#include "core/model/Messages.h"
#include "core/model/Progress.h"

#include <string>
#include <vector>

namespace tesk {

/// Items of the IP selector (`ComboBox11`): "Chargability" when any row has a
/// chargeability (column 25), then "Wnd" + the number of items already listed
/// for each of the window columns 40 ... 69 that any row uses (Russian
/// "Заряжаемость", "Окно"). The caller enables the box from two items on and
/// selects item 0.
/// After them, when rows hold windows of listed times, "Chargeability from
/// windows" ("Заряжаемость по окнам"): the value worked out from the windows, for
/// comparison with the one the file states.
std::vector<std::string> FillIPSelector(const Document& doc, Language lang);
/// The display's ipSelector of an item of FillIPSelector: the item itself, or
/// kWindowChargeabilitySelector for the "Chargeability from windows" item.
int ipSelectorOfItem(const Document& doc, int item);

/// One plotted point of a decay: centre time of the window (the unit of
/// `ipWindows`), value in % or in the volt unit, and the window's column.
struct DecayPoint {
    double time;
    double value;
    int column;
};

/// The decay window's content for one row.
struct DecayPlot {
    std::string caption;            ///< "IP decay, record " + row + 1
    std::vector<DecayPoint> points; ///< one per window holding a value, in column order
    double tMin = 0, tMax = 0;      ///< time axis: centres of the first and last IP window (0 without windows)
    std::string label;              ///< "R= ..." or "I= ... dU= ...", then the decay slope
};

/// The decay of a row. Only windows listed in `ipWindows` are plotted. In volts
/// (unit "В") a value v becomes v x U/I / 100, times the measured current (mA)
/// when the row has one. The decay slope is the mean of |v - mean| / |mean| x
/// 100 ("*" when no window holds a value). Throws std::out_of_range for a row
/// outside the protocol.
DecayPlot ShowDecay(const Document& doc, int row, bool volts, Language lang);

/// Ctrl + right click on decay point pointIndex: the window holding that
/// point (counting only windows that hold a value) loses its value, and the
/// chargeability, when the row has one, becomes WindowChargeability. False,
/// and nothing changes, when the row or the point does not exist.
bool deleteDecayPoint(Document& doc, int row, int pointIndex);

/// Ctrl + drag: every plotted point of the row (in the unit given by volts)
/// strictly inside both the time range t0 ... t1 and the value range v0 ... v1
/// (either order) loses its value; the chargeability then follows as above.
/// Returns the number of windows cleared.
int deleteDecayWindowsInRectangle(Document& doc, int row, bool volts, double t0, double t1, double v0, double v1);

/// What RemoveDecayOffset did with a row.
enum class DecayOffsetOutcome {
    /// The offset removal was kept (it may have found nothing to remove).
    Applied,
    /// Undone: the row has no chargeability, or the result's exceeds 20 % in magnitude.
    Discarded,
    /// Not fitted: no observed U/I (or 0), fewer than two windows holding values, or
    /// such a window whose lower edge (centre - width / 2) is not positive.
    NothingToFit,
};

/// "N": fits a straight line to the decay in logarithmic coordinates by damped,
/// reweighted least squares, extrapolates it beyond the last window and
/// subtracts that level from every window, up to five passes. The decay is
/// taken in ohms of |U/I|, so the sign of U/I does not change the result. Afterwards the
/// chargeability (column 25) becomes WindowChargeability; a row without
/// chargeability, or whose new chargeability exceeds 20 % in magnitude (or is
/// no finite number), gets its windows back, and column 25 is the
/// WindowChargeability of the windows it keeps. NothingToFit rows keep their
/// windows; a row with a single window holding a value takes its
/// WindowChargeability as chargeability, every other one (no observed U/I, no
/// window, a window reaching back to time 0) is left as it is, as is a row
/// outside the protocol.
DecayOffsetOutcome RemoveDecayOffset(Document& doc, int row);

/// How many rows RemoveDecayOffsetAll kept, discarded and could not fit.
struct DecayOffsetSummary {
    int applied = 0, discarded = 0, skipped = 0;
    int windowsChanged = 0; ///< applied rows whose windows changed (a kept fit may remove nothing)
    bool cancelled = false; ///< the progress stopped it: later rows are untouched
};

/// Alt + Ctrl: RemoveDecayOffset on every row in order, on several threads
/// (each row is independent, so the result is that of the serial order).
/// Reports to progress; when it is cancelled the rows done so far keep their
/// results.
DecayOffsetSummary RemoveDecayOffsetAll(Document& doc, Progress& progress);

} // namespace tesk
