// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <nlohmann/json.hpp>

namespace tesk::cli {

/// A double for JSON: NoValue stays 123456789; infinities and NaN become null.
nlohmann::json number(double v);
/// The whole document in the "dump" shape.
nlohmann::json documentToJson(const Document& doc);
/// The summary in the "info" shape.
nlohmann::json infoToJson(const Document& doc);

} // namespace tesk::cli
