#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace plivok::test {

/// The stand-in phone's standard output split into the lines that tell its send lot and the others.
struct PhoneLots {
    std::vector<nlohmann::json> lots;
    QByteArrayList rest;

    static PhoneLots of(const QByteArray& output)
    {
        PhoneLots split;
        for (const auto& line : output.split('\n')) {
            const auto json = nlohmann::json::parse(line.toStdString(), nullptr, false);
            if (json.is_object() && (json.contains("lot") || json.contains("state")))
                split.lots.push_back(json);
            else if (!line.isEmpty())
                split.rest.push_back(line);
        }
        return split;
    }
};

/// Starts the stand-in phone with its texts in the language of the locale `language`, say "en_US.UTF-8".
inline void startPhone(QProcess& phone, const QStringList& arguments, const char* language)
{
    phone.setProgram(qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone"));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_MESSAGES"), QString::fromUtf8(language));
    phone.setProcessEnvironment(environment);
    phone.setArguments(arguments);
    phone.start();
    EXPECT_TRUE(phone.waitForStarted());
}

/// The words of one language for the states of a lot.
struct LotWording {
    const char* language; ///< for LC_MESSAGES
    const char* what;
    const char* preparing;
    const char* getsReady; ///< the work indicator while preparing
    const char* sending;   ///< the status before the percentage
    const char* working;   ///< the indicator's words before it
    const char* percent;   ///< and after it
    const char* end;       ///< the status of the state it ends in
};

/// The states after the lot line: preparing, sending in rising fractions up to the whole, then `endPhase`.
inline void expectStates(const std::vector<nlohmann::json>& lots, const std::string& job, const LotWording& words,
                         const char* endPhase)
{
    ASSERT_GE(lots.size(), 4u) << words.language;
    EXPECT_EQ(lots[1], (nlohmann::json{{"job", job},
                                       {"state", {{"phase", "preparing"}}},
                                       {"status", words.preparing},
                                       {"work", words.getsReady}}));
    double last = -1;
    for (std::size_t i = 2; i + 1 < lots.size(); ++i) {
        const auto& line = lots[i];
        EXPECT_EQ(line["job"], job);
        EXPECT_EQ(line["state"]["phase"], "sending");
        const double fraction = line["state"]["fraction"].get<double>();
        EXPECT_GT(fraction, last);
        last = fraction;
        const auto percent = std::to_string(int(std::floor(fraction * 100)));
        EXPECT_EQ(line["status"], fraction < 0.01 ? words.sending : words.sending + (" " + percent + "%"));
        EXPECT_EQ(line["work"], words.working + percent + words.percent);
    }
    EXPECT_EQ(last, 1.0) << words.language;
    // Once it is up, the indicator shows nothing.
    EXPECT_EQ(lots.back(), (nlohmann::json{{"job", job}, {"state", {{"phase", endPhase}}}, {"status", words.end}}));
}

} // namespace plivok::test
