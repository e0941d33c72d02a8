// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/app/ReceiverCommands.h"
#include "core/model/SwitchingTypes.h"

#ifdef TESK_CLI_SERIAL
#include "serial/QtReceiverPort.h"

#include <QCoreApplication>
#endif

#include <cmath>
#include <ctime>
#include <iostream>
#include <stdexcept>

namespace tesk::cli {

namespace {

// Adds the receiver verb with two subcommands that talk to the receiver over a serial port. Upload
// sends a protocol as the receiver's measurement sequence; download fetches its stored
// measurements into a listing. Both subcommands bind into one shared ReceiverOptions, and exactly
// one of them runs. Each action turns the options into link settings and a device, keeps a Qt core
// application alive for the exchange, and reports progress on stderr in tenths. Builds without
// TESK_CLI_SERIAL throw instead of opening a port.
struct ReceiverOptions {
    std::string input;
    std::string port;
    std::string name = "in";
    std::string output;
    ReadOptions read;
    std::string answer;               ///< the connection answer, hexadecimal
    // Filled only by upload; splitAnswers sorts it into answer and read.answers.
    std::vector<std::string> answers; ///< upload: connection answer and answers to IN's reader, as given
    std::string harmonic = "1";
    double timeout = 5;
};

// Progress on stderr, one line per tenth.
class LineProgress : public Progress {
public:
    void report(double fraction, std::string_view) override
    {
        // Prints only when a new tenth is reached, so a line never repeats. For example, 0.37
        // gives tenth 3 and prints "30 %", a later 0.39 prints nothing, and 1.0 prints "100 %".
        // Since m_shown starts at 0, "0 %" is never printed, and a falling fraction is ignored.
        const int tenth = static_cast<int>(fraction * 10);
        if (tenth > m_shown) {
            m_shown = tenth;
            std::cerr << "tesk: " << tenth * 10 << " %\n";
        }
    }

private:
    int m_shown = 0;
};

ReceiverLinkSettings linkSettings(const ReceiverOptions& o)
{
    ReceiverLinkSettings s;
    // Converts seconds to whole milliseconds, rounded: 0.05 s gives 50 ms, and the default 5 s
    // gives 5000.
    s.byteTimeoutMs = static_cast<int>(std::lround(o.timeout * 1000));
    // Without --answer the link settings keep their own connection answer.
    if (!o.answer.empty())
        s.connectionAnswer = o.answer;
    return s;
}

#ifdef TESK_CLI_SERIAL
std::string deviceOf(const std::string& port)
{
    // Maps the given port name to a device among the system's serial ports; an unknown name fails
    // with the port-parameters message before any exchange.
    const std::optional<std::string> device = receiverPortDevice(port, serial::systemSerialPorts());
    if (!device)
        throw ReceiverLinkError(std::string(kPortParametersMessage) + " (" + port + ": the system has no such port)");
    return *device;
}
#endif

#ifndef TESK_CLI_SERIAL
[[noreturn]] void noSerial()
{
    throw std::runtime_error("this build of tesk has no serial ports (Qt SerialPort was not found)");
}
#endif

bool connectionAnswer(const std::string& v)
{
    // Exactly four hexadecimal digits in either case, e.g. "5652" or "56aB". Any '=' fails this
    // test, so the two --answer forms never overlap.
    return v.size() == 4 && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// readsFile: the verb reads a protocol, so "--answer" also takes KEY=VALUE answers to its reader.
void addCommonOptions(CLI::App* verb, ReceiverOptions& o, bool readsFile)
{
    verb->add_option("--port", o.port, "Serial device (/dev/ttyUSB0, a pseudo-terminal) or COM1 ... COM15")->required();
    verb->add_option("--timeout", o.timeout, "Longest wait for one byte of the receiver, seconds (default 5)")
        ->check(CLI::Range(0.05, 3600.0));
    // Download takes one connection answer; upload's --answer also carries the reader's answers.
    if (!readsFile) {
        verb->add_option("--answer", o.answer, "The receiver's two-byte connection answer, hexadecimal (default 5652)")
            ->check([](const std::string& v) {
                return connectionAnswer(v) ? std::string() : std::string("four hexadecimal digits expected");
            });
        return;
    }
    verb->add_option("--answer", o.answers,
                     "The receiver's two-byte connection answer, hexadecimal (default 5652), or KEY=VALUE: the "
                     "answer to a question IN's reader asks (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check([](const std::string& v) {
            const size_t eq = v.find('=');
            // A KEY=VALUE answer needs a non-empty key: "set=2" passes, "=2" does not.
            return connectionAnswer(v) || (eq != std::string::npos && eq > 0)
                       ? std::string()
                       : std::string("four hexadecimal digits or KEY=VALUE expected");
        });
}

// The upload's --answer texts: the connection answer, and the reader's answers.
void splitAnswers(ReceiverOptions& o)
{
    // Runs inside the action, after parsing. A second plain answer throws UsageFailure naming
    // both, so the connection answer is never silently replaced.
    for (const std::string& a : o.answers) {
        if (a.find('=') != std::string::npos)
            o.read.answers.push_back(a);
        else if (!o.answer.empty())
            throw UsageFailure("--answer: two connection answers, " + o.answer + " and " + a);
        else
            o.answer = a;
    }
}

} // namespace

void addReceiverVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<ReceiverOptions>();
    CLI::App* receiver = app.add_subcommand("receiver", "Exchange with the VYR-ORBIVANE receiver over a serial port");
    // Exactly one of upload or download must follow.
    receiver->require_subcommand(1);

    CLI::App* upload = receiver->add_subcommand("upload", "Send a protocol to the receiver as its measurement sequence");
    upload->add_option("IN", o->input, "Protocol (project or any readable file)")->required();
    upload->add_option("--name", o->name, "Protocol name on the receiver, 8 characters (default in)");
    upload->add_option("--reader", o->read.reader, "Reader of IN (default auto)");
    addCommonOptions(upload, *o, true);
    upload->callback([o, &action] {
        action = [o] {
            splitAnswers(*o);
            const Document doc = readDocument(o->input, o->read);
            // Only switching types whose traits mark a receiver are accepted; the error reports
            // the document's type index.
            if (!switchingTraits(doc.switchingType).receiver)
                throw std::runtime_error("the receiver link serves switching types 0 and 1; " + o->input +
                                         " has switching type " + std::to_string(indexOf(doc.switchingType)));
            // An empty protocol returns Ok without opening the port.
            if (doc.measurements.empty()) {
                std::cout << "the protocol is empty: nothing sent\n";
                return static_cast<int>(Ok);
            }
#ifdef TESK_CLI_SERIAL
            // The returned value is held in qt for the whole exchange.
            const auto qt = serial::coreApplicationIfNone();
            serial::QtReceiverPort port;
            LineProgress progress;
            const auto notes =
                uploadProtocolToReceiver(doc, port, deviceOf(o->port), o->name, linkSettings(*o), progress);
            for (const std::string& w : notes->warnings)
                std::cerr << "tesk: warning: " << w << '\n';
            // The count is of the sequence records the receiver gets, recomputed from the
            // document, and the name is shown as receiverProtocolName forms it.
            std::cout << "receiver: " << notes->identification << '\n'
                      << "sent protocol \"" << receiverProtocolName(o->name) << "\": "
                      << receiverSequenceRecords(doc, nullptr).size() << " measurements\n";
            return static_cast<int>(Ok);
#else
            noSerial();
#endif
        };
    });

    CLI::App* download = receiver->add_subcommand("download", "Fetch the receiver's stored measurements into a listing");
    download->add_option("-o,--output", o->output, "Listing to write (.txt); read it with 'tesk merge'")->required();
    download->add_option("--harmonic", o->harmonic, "Four-channel receiver: harmonic listed as U, 1 ... 4 (default 1)");
    addCommonOptions(download, *o, false);
    download->callback([o, &action] {
        action = [o] {
#ifdef TESK_CLI_SERIAL
            const auto qt = serial::coreApplicationIfNone();
            serial::QtReceiverPort port;
            LineProgress progress;
            // The current local time, filled in by localtime_r, is passed to the download.
            const std::time_t now = std::time(nullptr);
            std::tm when{};
            localtime_r(&now, &when);
            // The harmonic callback always returns the --harmonic text, "1" unless given.
            const DownloadResult r = DownloadMeasurements(port, deviceOf(o->port), o->output, linkSettings(*o),
                                                          [o] { return std::optional<std::string>(o->harmonic); },
                                                          when, progress);
            for (const std::string& w : r.download.warnings)
                std::cerr << "tesk: warning: " << w << '\n';
            std::cout << "receiver: " << r.download.identification << '\n'
                      << r.message << '\n'
                      << "wrote " << r.path << '\n';
            return static_cast<int>(Ok);
#else
            noSerial();
#endif
        };
    });
}

} // namespace tesk::cli
