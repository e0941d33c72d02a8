// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/PictureOutput.h"

#include "core/numeric/FileIo.h"

#include <memory>

#ifdef TESK_CLI_PNG
#include "picture/PicturePainter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#endif

namespace tesk::cli {

namespace {

// Writes a section picture to a file as SVG, or as PNG in builds with TESK_CLI_PNG, choosing by
// the path's extension, and tells whether a path ends in an extension the build can write.
// endsWith compares extensions without regard to case. PNG rendering paints the picture with Qt
// into an image offscreen and encodes it in memory before one atomic write.
bool endsWith(const std::string& s, const std::string& tail)
{
    if (s.size() < tail.size())
        return false;
    // Only the path's end is lowered, so "MAP.PNG" matches ".png"; tail must be given in lower
    // case.
    std::string end = s.substr(s.size() - tail.size());
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == tail;
}

#ifdef TESK_CLI_PNG
std::string renderPng(const SectionPicture& picture)
{
    // Text needs a GUI application; the offscreen platform needs no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        // QGuiApplication keeps references to argc and argv, so they are static to outlive it. An
        // application made here is destroyed on return, while an existing one is reused.
        static int argc = 1;
        static char arg0[] = "tesk";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QImage image(static_cast<int>(picture.width), static_cast<int>(picture.height), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPicture(painter, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
#endif

} // namespace

std::string pictureOutputProblem(const std::string& path)
{
    const bool png = endsWith(path, ".png");
    if (!png && !endsWith(path, ".svg"))
        return "the output must end in .svg or .png";
#ifndef TESK_CLI_PNG
    // Without PNG support a .png path is refused here, since writePicture writes SVG to every path
    // in such builds.
    if (png)
        return "this build writes SVG only";
#endif
    return {};
}

void writePicture(const SectionPicture& picture, const std::string& path)
{
#ifdef TESK_CLI_PNG
    if (endsWith(path, ".png")) {
        writeFileAtomically(path, renderPng(picture));
        return;
    }
#endif
    // Every path not ending in .png, and every path in builds without PNG, gets SVG.
    writeFileAtomically(path, writeSvg(picture));
}

} // namespace tesk::cli
