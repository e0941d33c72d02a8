// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// 100 000-row files of every reader's layout, as instruments and the program
// write them: dipole-dipole quadruples over 256 electrodes (250 for the
// receiver formats, whose numbers stop below the absent code 255).
#pragma once

#include "core/numeric/NumberText.h"
#include "support/SyntheticSurvey.h"

#include <cmath>
#include <random>
#include <string>

namespace tesk::test::readerfiles {

// Each generator built on quadruples stops at this many rows, and mery24 writes exactly this many.
// res2dInvGeneral and bert also write it into their headers as the row count.
inline constexpr int kRows = 100000;
inline constexpr double kSpacing = kSyntheticSpacing;
inline constexpr int kElectrodes = kSyntheticElectrodes;
// Electrode numbers written as index + 1 then run from 1 to 250, staying below the absent code
// 255.
inline constexpr int kReceiverElectrodes = 250;


// Dipole-dipole quadruples as 0-based electrode indices over `electrodes`,
// kRows of them: every n for a dipole size before the next size.
template <typename F> void quadruples(int electrodes, F&& f)
{
    // done counts rows and is passed to f as the row index; every loop tests it, so all three stop
    // together at kRows. For size 2, n 3 and a 0, the call is f(i, 0, 2, 8, 10): both dipoles are
    // size wide and n·size apart. The a loop keeps N inside the line.
    int done = 0;
    for (int size = 1; done < kRows && 3 * size < electrodes; ++size)
        for (int n = 1; done < kRows && n < electrodes; ++n)
            for (int a = 0; done < kRows && a + (2 + n) * size < electrodes; ++a, ++done)
                f(done, a, a + size, a + size + n * size, a + (2 + n) * size);
}

// The factor is computed on electrode indices, so callers multiply by kSpacing for metres. For
// indices 0, 1, 2, 3 the sum is 1/2 − 1 − 1/3 + 1/2 = −1/3, which gives −6π, about −18.85. The
// sign is kept, and some callers take the absolute value.
inline double geometricFactor(double a, double b, double m, double n)
{
    const double pi = 3.14159265358979323846;
    auto inverse = [](double p, double q) { return 1 / std::fabs(p - q); };
    return 2 * pi / (inverse(a, m) - inverse(b, m) - inverse(a, n) + inverse(b, n));
}

inline std::string res2dInvGeneral()
{
    // Each generator has its own fixed seed, so every run produces the same file.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> resistance(0.001, 20);
    // The header states kRows as the data count, so it must equal the number of rows quadruples
    // yields for kElectrodes.
    std::string s = "Generated general array\r\n" + fixedText(kSpacing, 1) +
                    "\r\n11\r\n0\r\nType of measurement (0=app. resistivity,1=resistance)\r\n1\r\n" +
                    std::to_string(kRows) + "\r\n1\r\n0\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        // Each row starts with 4, followed by an x-in-metres and 0 pair for each of the four
        // electrodes, then the resistance.
        s += "4";
        for (int e : {a, b, m, n})
            s += ' ' + fixedText(e * kSpacing, 2) + " 0";
        s += ' ' + fixedText(resistance(rng), 6) + "\r\n";
    });
    // Five zero lines close the file after the last row.
    return s + "0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// Receiver numbers one line each, as the sequence writer puts them.
inline std::string vyrSequence()
{
    std::string s;
    quadruples(kReceiverElectrodes, [&](int, int a, int b, int m, int n) {
        // Each number is followed by a blank, so every line ends with a blank before CR LF.
        for (int e : {a, b, m, n})
            s += std::to_string(e + 1) + ' ';
        s += "\r\n";
    });
    return s;
}

inline std::string kelx64()
{
    std::string s = "# X Y Z\r\n";
    // Electrodes are listed 1-based, with x equal to index times spacing and zero y and z. Rows
    // after the second comment line are numbered from 1.
    for (int e = 0; e < kElectrodes; ++e)
        s += std::to_string(e + 1) + ' ' + fixedText(e * kSpacing, 2) + " 0.00 0.00\r\n";
    s += "# A B M N\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1);
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += "\r\n";
    });
    return s;
}

// A Terrameter LS protocol as the program's writer puts it: a measure per row,
// the receiver pair on its own line before the focus.
inline std::string abemProtocol()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Protocol>\r\n<Name> DipoleDipole </Name>\r\n"
                    "<Arraycode> 3 </Arraycode>\r\n<SpreadFile> ????.xml </SpreadFile>\r\n<Sequence>\r\n\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        // Tx lists B before A, and the pair under Rx lists N before M, all 1-based. Focus X is the
        // mean of the four 0-based indices and Z is half of (m + n − a − b), in index units: for
        // 0, 1, 2, 3 that is X 1.5 and Z 2.
        s += "<Measure>\r\n<Tx> " + std::to_string(b + 1) + ' ' + std::to_string(a + 1) + "</Tx>\r\n<Rx>\r\n" +
             std::to_string(n + 1) + ' ' + std::to_string(m + 1) + "\r\n<Focus>\r\n<X> " +
             ScientificNumber((a + b + m + n) / 4.0) + " </X>\r\n<Z> " + ScientificNumber((m + n - a - b) / 2.0) +
             " </Z>\r\n</Focus>\r\n</Rx>\r\n</Measure>\r\n";
    });
    return s + "</Sequence>\r\n</Protocol>\r\n";
}

// A Terrameter LS export in IP mode: settings, the full 80-column table with
// 20 IP windows, and the event log after the dashed line.
inline std::string abemText()
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> current(20, 200), resistance(-20, 20), variance(0, 2), ip(0, 30);
    std::string s = "Filename: C:\\Survey\\Line1_DD.txt\r\nProject name: Survey\r\nTask name: Line1_DD\r\n"
                    "ArrayCode: 3\r\nTime: 2021-12-03 11:38:10\r\nSmallest electrode spacing: 2.5\r\n"
                    "SpreadFile: /home/root/protocols/S256.xml\r\nMeasurement mode: IP\r\n"
                    "InstrumentSerial: LS24392001\r\nHas IP Measures: Yes\r\n\r\n"
                    "Acquirement settings in use from time 2021-12-03 11:38:10\r\n\t- Acq_DelaySec: 0.3\r\n"
                    "\t- Acq_TimeSec: 0.5\r\n\t- IP_WindowSecList: 0.01";
    // The window list holds twenty values: three of 0.02, seven of 0.04 and ten of 0.08.
    for (int k = 0; k < 20; ++k)
        s += k < 3 ? " 0.02" : k < 10 ? " 0.04" : " 0.08";
    s += "\r\n\r\nTime\tMeasID\tDPID\tChannel";
    // x, y, z and address columns are written for A, B, M and N, but only x, y and z for F, giving
    // nineteen position columns after Channel.
    for (const char* e : {"A", "B", "M", "N", "F"})
        for (const char* c : {"(x)", "(y)", "(z)", "(adr)"})
            if (std::string(e) != "F" || std::string(c) != "(adr)")
                s += std::string("\t") + e + c;
    s += "\tNote\tI(mA)\tUout(V)\tU(V)\tSP(V)\tR(Ohm)\tVar(%)\tRho-a(Ohm-m)\tCycles\tIP Delay Window(mV/V)";
    for (int k = 1; k <= 20; ++k)
        s += "\tIP #" + std::to_string(k) + "(mV/V)";
    for (int k = 1; k <= 20; ++k)
        s += "\tIP dV #" + std::to_string(k) + "(mV)";
    s += "\tPint(V)\tPext(V)\tT int(deg C)\tT log(deg C)\tLatitude\tLongitude\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        // Rows are two seconds apart, starting at 10 s. The hour is 11 plus whole hours mod 12, so
        // row 1795, at 3600 s, reads 12:00:00.
        const int second = 10 + i * 2;
        char time[32];
        std::snprintf(time, sizeof time, "2021-12-03 %02d:%02d:%02d", 11 + second / 3600 % 12, second / 60 % 60,
                      second % 60);
        // Four consecutive rows share a MeasID and take channels 1 to 4, while DPID numbers every
        // row.
        s += std::string(time) + '\t' + std::to_string(i / 4 + 1) + '\t' + std::to_string(i + 1) + '\t' +
             std::to_string(i % 4 + 1);
        for (int e : {a, b, m, n})
            s += '\t' + fixedText(e * kSpacing, 1) + "\t0\t0\t" + std::to_string(e + 1);
        const double in = current(rng), r = resistance(rng), chargeability = ip(rng);
        s += '\t' + fixedText(a * kSpacing, 1) + "\t0\t0\t\t" + fixedText(in, 2) + "\t184.834\t" +
             fixedText(r * in / 1000, 7) + "\t0\t" + fixedText(r, 6) + '\t' + fixedText(variance(rng), 4) + '\t' +
             fixedText(std::fabs(r * geometricFactor(a, b, m, n) * kSpacing), 3) + "\t3\t0";
        // IP window k holds chargeability/k, and its voltage column holds −chargeability·R/(50k),
        // so both fall with the window number.
        for (int k = 1; k <= 20; ++k)
            s += '\t' + fixedText(chargeability / k, 6);
        for (int k = 1; k <= 20; ++k)
            s += '\t' + fixedText(-chargeability * r / (50 * k), 6);
        s += "\t13.3909\t11.8312\t21.9246\t0\t50.147\t5.0214\r\n";
    });
    // The dashed line ends the table, and the log lines after it are not data rows.
    return s + "-------------------------------------------\r\nMeasurement log:\r\n"
               "2021-12-03 11:38:10\tTask started\r\n2021-12-03 15:12:44\tTask finished\r\n";
}

// Electrode numbers scaled by L and ED, the apparent resistivity in Result,
// its geometric factor in K, and the grounding resistances at the end.
inline std::string resultTable()
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> rho(20, 500), deviation(0, 0.05), current(10, 200);
    std::string s = "Survey of line 1, dipole-dipole\r\nTyp C1 C2 P1 P2 L ED K Iab Result St-dev\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        // Rows begin with ws and the 1-based electrodes. L is written as 1 and ED as the spacing,
        // and K keeps geometricFactor's sign.
        s += "ws";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += " 1 " + fixedText(kSpacing, 1) + ' ' + fixedText(geometricFactor(a, b, m, n) * kSpacing, 3) + ' ' +
             fixedText(current(rng), 1) + ' ' + fixedText(rho(rng), 2) + ' ' + fixedText(deviation(rng), 4) + "\r\n";
    });
    // Grounding resistances cycle with period 17: electrode 16 gets 2.10 and electrode 17 gets
    // 0.50.
    for (int e = 1; e <= kElectrodes; ++e)
        s += "Re" + std::to_string(e) + " = " + fixedText(0.5 + (e % 17) * 0.1, 2) + "\r\n";
    return s;
}

inline std::string tqip()
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> rho(20, 500), vp(1, 900), current(0.01, 0.5), ip(0, 30);
    std::string s = "TQIP export, line 1\r\nt= 20, 20, 40, 40, 80, 80, 160, 160, 320, 320, 640\r\n"
                    "c1 c2 p1 p2 vp res i sd sp mx ip1 ip2 ip3 ip4 ip5 ip6 ip7 ip8 ip9 ip10\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        // Positions are written in metres.
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ' ';
        const double v = vp(rng), chargeability = ip(rng);
        // sd is 1 % of vp, and sp is the same constant on every row.
        s += fixedText(v, 3) + ' ' + fixedText(rho(rng), 2) + ' ' + fixedText(current(rng), 4) + ' ' +
             fixedText(v * 0.01, 3) + " -12.4 " + fixedText(chargeability, 2);
        // Window k holds chargeability·2/(k+1), so window 1 repeats mx and later windows fall off.
        for (int k = 1; k <= 10; ++k)
            s += ' ' + fixedText(chargeability * 2 / (k + 1), 2);
        s += "\r\n";
    });
    return s;
}

inline std::string commaTable()
{
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> resistance(-20, 20), current(0.01, 0.5), q(0, 0.05);
    std::string s = "a,b,m,n,name,i,u,q\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ',';
        const double in = current(rng);
        // u is the resistance times i, so u/i gives back the drawn resistance, which may be
        // negative.
        s += "line 1 st " + std::to_string(i + 1) + ',' + fixedText(in, 4) + ',' + fixedText(resistance(rng) * in, 5) +
             ',' + fixedText(q(rng), 4) + "\r\n";
    });
    return s;
}

// A flat line: z here is a model coordinate, not the elevation, and buried
// electrodes would give every row its own geometric factor and level.
inline std::string tx0()
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> resistance(-20, 20), current(0.01, 0.5), phi(0, 20), du(0, 3);
    std::string s;
    for (int e = 0; e < kElectrodes; ++e)
        s += "Electrode " + std::to_string(e + 1) + " x y z " + fixedText(e * kSpacing, 2) + " 0.00 0.00\r\n";
    s += "num profile a b m n i u phi du rho\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1) + " 1";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        const double in = current(rng), r = resistance(rng);
        // Profile is 1 on every row. rho is |R·K·spacing|, the same form the other tables use.
        s += ' ' + fixedText(in, 4) + ' ' + fixedText(r * in, 5) + ' ' + fixedText(phi(rng), 2) + ' ' +
             fixedText(du(rng), 2) + ' ' + fixedText(std::fabs(r * geometricFactor(a, b, m, n) * kSpacing), 2) + "\r\n";
    });
    return s;
}

// A Prosys II CSV export as the instrument writes it (leading empty column, a
// label with blanks, 81 fields, 20 IP windows).
inline std::string prosysCsv()
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> vp(-2000, 2000), in(10, 500), m(0, 30);
    // The header opens with a comma, so the first field of every line is empty, and each data row
    // repeats that layout.
    std::string s = ",El-array,Spa.1,Spa.2,Spa.3,Spa.4,Rho ,Dev., M  ,Sp  ,Vp  ,In  ,Time,Spa.5,Spa.6,Spa.7,Spa.8,Spa.9,"
                    "Spa.10,Spa.11,Spa.12";
    for (int k = 1; k <= 20; ++k)
        s += ",M" + std::to_string(k);
    s += ",Mdly";
    for (int k = 1; k <= 20; ++k)
        s += ",TM" + std::to_string(k);
    s += ",Stack,Rs-Check,Vab ,Pab ,Rab ,Latitude,Longitude,Name,Channel,Overload,Tx-Bat,Rx-Bat,Temp.,Date,Cole Tau,"
         "Cole M,Cole rms\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int mm, int n) {
        s += ",Mixed / non conventional";
        for (int e : {a, b, mm, n})
            s += ',' + fixedText(e * kSpacing, 2);
        const double chargeability = m(rng);
        // Rho and Dev are constants. M is drawn once per row and reused for the windows.
        s += ",123.45,0.1," + fixedText(chargeability, 2) + ",-12.5," + fixedText(vp(rng), 3) + ',' + fixedText(in(rng), 3) +
             ",4000,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00";
        // Window k holds 2·M/k, so window 1 is twice M. Mdly is 480 and every TM is 160.
        for (int k = 1; k <= 20; ++k)
            s += ',' + fixedText(chargeability * 2 / k, 2);
        s += ",480";
        for (int k = 1; k <= 20; ++k)
            s += ",160";
        s += ",1,0.00,49,1,3.8,00.000000,00.000000,18102305,1,0,12.78,12.23,18.7,23/10/2018 16:02:04,0.0,0.00,0.0\r\n";
    });
    return s;
}

// The Prosys TAB export: a leading tab, 20 windows, Mdly and a US date.
inline std::string prosysTabText()
{
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> vp(-2000, 2000), in(10, 500), m(0, 30), rho(20, 500);
    std::string s = "\tSpa.1\tSpa.2\tSpa.3\tSpa.4\tRho \tDev.\t M  \tSp  \tVp  \tIn  ";
    // M1 to M9 are padded with two blanks and M10 to M20 with one.
    for (int k = 1; k <= 20; ++k)
        s += "\tM" + std::to_string(k) + (k < 10 ? "  " : " ");
    s += "\tMdly\tDate\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int mm, int n) {
        for (int e : {a, b, mm, n})
            s += '\t' + fixedText(e * kSpacing, 2);
        const double chargeability = m(rng);
        s += '\t' + fixedText(rho(rng), 2) + "\t0.0\t" + fixedText(chargeability, 2) + "\t-59.4\t" +
             fixedText(vp(rng), 3) + '\t' + fixedText(in(rng), 3);
        for (int k = 1; k <= 20; ++k)
            s += '\t' + fixedText(chargeability * 2 / (k + 1), 2);
        // Two-digit fields use the hundreds trick: minute 7 becomes 107, then "07" once the first
        // digit is dropped. The hour runs from 9 to 11, so the AM suffix always fits.
        s += "\t240\t8/16/2011 " + std::to_string(9 + i / 3600 % 3) + ':' + fixedText(i / 60 % 60 + 100, 0).substr(1) +
             ':' + fixedText(i % 60 + 100, 0).substr(1) + " AM\r\n";
    });
    return s;
}

// 256 sensors on a gentle relief, "a b m n r err ip".
inline std::string bert()
{
    // The count line comes first, then x and z for each sensor. z is 100 + sin(k/20), staying
    // within one of 100. This file uses LF endings and ends with a 0 line.
    std::string s = std::to_string(kElectrodes) + "# Number of electrodes\n# x z\n";
    for (int k = 0; k < kElectrodes; ++k)
        s += fixedText(k * kSpacing, 2) + "\t" + fixedText(100 + std::sin(k / 20.0), 3) + "\n";
    s += std::to_string(kRows) + "# Number of data\n# a b m n r err ip\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-5, 50);
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += std::to_string(e + 1) + '\t';
        s += fixedText(value(rng), 6) + "\t0.03\t" + fixedText(value(rng), 3) + "\n";
    });
    return s + "0\n";
}

inline std::string ohmPi()
{
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> resistance(1, 2000), current(1, 50), spread(0.1, 6), sp(-300, 300);
    std::string s = "time,a,b,m,n,injection_duration_[ms],vmn_[mV],vmn_std_[%],iab_[mA],iab_std_[%],r_[Ohm],"
                    "r_std_[%],rab_[kOhm],sp_[mV],nb_stack,vab_[V],channel_mn,injection_id,battery_voltage_tx_[V],"
                    "s_samples,strategy,cmd_id\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        const int second = i * 6;
        char time[48];
        // Rows are six seconds apart, and the day moves past 25 after 86400 s. The fraction is
        // (i·7919) mod 1 000 000, written as six digits.
        std::snprintf(time, sizeof time, "2025-08-%02dT%02d:%02d:%02d.%06d", 25 + second / 86400, second / 3600 % 24,
                      second / 60 % 60, second % 60, (i * 7919) % 1000000);
        s += time;
        for (int e : {a, b, m, n})
            s += ',' + std::to_string(e + 1);
        const double r = resistance(rng), in = current(rng);
        // vmn is r·iab, since ohms times mA give mV. rab is 40/iab kOhm, consistent with vab of 40
        // V. The injection id is the 1-based row number.
        s += ",500.0," + fixedText(r * in, 12) + ',' + fixedText(spread(rng), 13) + ',' + fixedText(in, 13) + ',' +
             fixedText(spread(rng), 13) + ',' + fixedText(r, 12) + ',' + fixedText(spread(rng), 13) + ',' +
             fixedText(40.0 / in, 12) + ',' + fixedText(sp(rng), 12) + ",2,40.0,0," + std::to_string(i + 1) +
             ",11.95,133,safe,\n";
    });
    return s;
}

// The protocol the receiver files merge into: positions whose electrode
// numbers are the receiver's 1 ... 250.
inline std::string receiverProtocolText()
{
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> res(1, 500);
    std::string s = "c1 c2 p1 p2 res\r\n";
    quadruples(kReceiverElectrodes, [&](int, int a, int b, int m, int n) {
        // Positions are index times spacing over the 250 receiver electrodes, so row k here and
        // row k of the receiver listings share the same quadruple.
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ' ';
        s += fixedText(res(rng), 5) + "\r\n";
    });
    return s;
}

// One measurement set (file 1, line 1) of method 3 records, as a download writes it.
inline std::string vyrListing()
{
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> u(0.5, 900);
    // The header ends with a line holding one blank, the same layout the download test expects for
    // an empty listing.
    std::string s = "VYR-ORBIVANE 4.2\r\n\r\n2026-05-14 10:31:07\r\n"
                    "File  Line   Station   U[mV]     I      Metka     Frequency[Hz]  A  B  M  N\r\n \r\n";
    quadruples(kReceiverElectrodes, [&](int i, int a, int b, int m, int n) {
        s += "1 1 " + std::to_string(i + 1) + ' ' + fixedText(u(rng), 1) + " 20.0 Method 3 4.88";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += "\r\n";
    });
    return s;
}

// Code page 1251 as the station writes it: "Станция МЭРИ-24", then
// "N;Изм;Сет;X;Y;Z;U1;U2;Режим" and measurement lines ending in "ВКЛ".
inline std::string mery24()
{
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> u(0.5, 900), drift(0.97, 1.03);
    std::string s = "\xD1\xF2\xE0\xED\xF6\xE8\xFF \xCC\xDD\xD0\xC8-24 v2\r\n"
                    "N;\xC8\xE7\xEC;\xD1\xE5\xF2;X;Y;Z;U1;U2;\xD0\xE5\xE6\xE8\xEC\r\n";
    // This loop does not use quadruples: it writes exactly kRows lines numbered from 1, with the
    // second field counting from 0.
    for (int i = 0; i < kRows; ++i) {
        const double u1 = u(rng);
        // U2 is U1 scaled by a drift within ±3 %.
        s += std::to_string(i + 1) + ';' + std::to_string(i) + ";1;0;0;0;" + fixedText(u1, 2) + ';' +
             fixedText(u1 * drift(rng), 2) + ";\xC2\xCA\xCB\r\n";
    }
    return s;
}

// SIBGEOF receiver lines: the voltage in field 6, the chargeability in 9 and
// the protocol row in 11.
inline std::string medusa()
{
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> u(0.0005, 0.9), current(10, 200), rho(20, 500), eta(-5, 0), sd(0, 2);
    std::string s = "SIBGEOF Medusa receiver 3.1\r\nLine 1, dipole-dipole\r\n"
                    "N A B M N U(V) I(mA) Rho eta SD Row Time\r\n\r\n";
    quadruples(kReceiverElectrodes, [&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1);
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        // eta is drawn between −5 and 0, and the Row field equals the 1-based line number. The
        // time is 10:mm:ss, built with the same hundreds trick as the tab export.
        s += ' ' + fixedText(u(rng), 6) + ' ' + fixedText(current(rng), 2) + ' ' + fixedText(rho(rng), 2) + ' ' +
             fixedText(eta(rng), 3) + ' ' + fixedText(sd(rng), 2) + ' ' + std::to_string(i + 1) + " 10:" +
             fixedText(i / 60 % 60 + 100, 0).substr(1) + ':' + fixedText(i % 60 + 100, 0).substr(1) + "\r\n";
    });
    return s;
}

} // namespace tesk::test::readerfiles
