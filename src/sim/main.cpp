// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// tesk-receiver-sim: a VYR-ORBIVANE receiver on a pseudo-terminal.
#include "sim/ReceiverEmulator.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Written only by onSignal and read by the polling loop in main; a volatile std::sig_atomic_t is
// the kind of object a signal handler may set, and the loop sees the change within one 100 ms
// sleep.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// Exit code 2 marks bad usage: main returns it for an unknown option, a value missing at the end
// of argv, or a value std::stoi rejects.
int usage()
{
    std::cerr << "usage: tesk-receiver-sim [--four-channel] [--records N] [--answer HEX] [--identification TEXT]\n"
                 "                         [--silent] [--stall-after N] [--keep-records]\n"
                 "Prints the device to open, answers as the receiver until interrupted, and prints each\n"
                 "protocol it receives. --records N stores N dipole-dipole measurements on 24 electrodes;\n"
                 "an uploaded protocol replaces them unless --keep-records is given.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    tesk::sim::ReceiverEmulatorConfig config;
    int stored = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Reading a value advances i, so the outer loop never takes the value as an option; with
        // no argument left it throws, and the handler below prints the message and then the usage
        // text.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--four-channel")
                config.fourChannel = true;
            else if (a == "--records")
                stored = std::stoi(value());
            else if (a == "--answer")
                config.connectionAnswer = value();
            else if (a == "--identification")
                config.identification = value();
            else if (a == "--silent")
                config.silent = true;
            else if (a == "--stall-after")
                config.stallAfterRecords = std::stoi(value());
            else if (a == "--keep-records")
                config.measureUploads = false;
            else
                return usage();
        } catch (const std::exception& e) {
            std::cerr << "tesk-receiver-sim: " << e.what() << '\n';
            return usage();
        }
    }
    // Quadruples are added by separation s from 1 to 6, walking A along 24 electrodes while a + 2s
    // + 1 <= 24, and both loops stop once stored is reached. For s = 1, A runs from 1 to 21,
    // giving 1 2 3 4 through 21 22 23 24; all six separations give 21+19+17+15+13+11 = 96, so
    // --records above 96 stores 96 and 0 or less stores none.
    std::vector<std::array<int, 4>> abmn;
    for (int s = 1; s <= 6 && static_cast<int>(abmn.size()) < stored; ++s)
        for (int a = 1; a + 2 * s + 1 <= 24 && static_cast<int>(abmn.size()) < stored; ++a)
            abmn.push_back({a, a + 1, a + s + 1, a + s + 2});
    // Built after the option loop because it needs the final fourChannel flag.
    config.records = tesk::sim::homogeneousRecords(abmn, 5.0, 100.0, config.fourChannel);

    tesk::sim::ReceiverEmulator emulator(config);
    // A failed start returns 1, which sets it apart from the usage code 2.
    try {
        emulator.start();
    } catch (const std::exception& e) {
        std::cerr << "tesk-receiver-sim: " << e.what() << '\n';
        return 1;
    }
    // The handlers are installed only after a successful start, so an interrupt arriving earlier
    // takes the default action and skips stop().
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // std::endl flushes, so a process reading stdout gets the device path before the loop starts.
    std::cout << emulator.devicePath() << std::endl;
    size_t shown = 0;
    int sessions = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto uploads = emulator.uploads();
        // shown counts the uploads already printed, so each one is printed once even though the
        // whole list is fetched on every pass; words.size() / 2 is printed as the measurement
        // count.
        for (; shown < uploads.size(); ++shown)
            std::cout << "received protocol \"" << uploads[shown].name << "\": " << uploads[shown].words.size() / 2
                      << " measurements" << std::endl;
        // A session is reported only when the count changes between polls, so two sessions ending
        // within one 100 ms sleep give a single line carrying the newer count.
        if (emulator.sessions() != sessions) {
            sessions = emulator.sessions();
            std::cout << "session " << sessions << " ended; records sent so far: " << emulator.recordsSent()
                      << std::endl;
        }
    }
    // Reached only after SIGINT or SIGTERM has set g_stop.
    emulator.stop();
    return 0;
}
