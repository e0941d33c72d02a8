// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileTypeRegistration.h"

namespace tesk {

namespace {

// An Exec argument in double quotes: '"', '`', '$' and '\' get a backslash; then
// the whole value is escaped once more as a desktop-entry string ('\' doubled).
std::string quotedExecArgument(std::string_view arg)
{
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

// Line breaks would end the key early.
std::string singleLine(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

} // namespace

std::string desktopEntryText(std::string_view executablePath, std::string_view name)
{
    std::string s = "[Desktop Entry]\n"
                    "Type=Application\n"
                    "Version=1.0\n";
    s += "Name=" + singleLine(name) + "\n";
    s += "Comment=Resistivity and induced-polarisation survey workbench\n";
    s += "Exec=" + quotedExecArgument(singleLine(executablePath)) + " %f\n";
    s += "Terminal=false\n";
    s += "Categories=Science;Education;\n";
    s += "MimeType=" + std::string(ProjectMimeType) + ";\n";
    return s;
}

std::string mimePackageText()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    s += "  <mime-type type=\"" + std::string(ProjectMimeType) + "\">\n";
    s += "    <comment>" + std::string(ProjectTypeDescription) + "</comment>\n";
    s += "    <glob pattern=\"*.qpx\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
    return s;
}

} // namespace tesk
