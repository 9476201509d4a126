/*
 * Shared support for the expression tests. PrintTo overloads let GoogleTest show Variant and
 * QString values in failure messages, and the one-letter helpers build expected Variants.
 * ExprFixture switches to Italian format settings for each test and installs a handler that logs
 * every name or call it is asked. The handler answers names from the Names table or OnName, and
 * calls through OnCall. Outcome turns any evaluation, value or exception, into one string that can
 * be compared.
 */
#pragma once

#include "engine/expr/Expr.h"
#include "engine/expr/Variant.h"
#include "platform/locale/DateTime.h"
#include "platform/locale/FormatSettings.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <ostream>
#include <vector>

inline void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.DebugText().toStdString();
}

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ExprTest {

inline Variant I(int32_t v) { return Variant(v); }
inline Variant F(double v) { return Variant(v); }
inline Variant T(const char* v) { return Variant(v); }
inline Variant T(const char16_t* v) { return Variant(QString::fromUtf16(v)); }
// The currency is built from ten-thousandths, so C(15000) is 1.5.
inline Variant C(int64_t tenThousandths) { return Variant(TCurrency::FromRaw(tenThousandths)); }
inline Variant D(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    // Date and time are encoded separately, and their sum is the DateTime.
    TDateTime date = 0, time = 0;
    DateTime::TryEncodeDate(y, m, d, date);
    DateTime::TryEncodeTime(h, n, s, 0, time);
    return Variant::FromDateTime(date + time);
}
inline Variant Null() { return Variant::Null(); }

// The Italian settings for the length of a test, and a handler that answers names from a table
// and calls through a function the test sets; it records what it was asked.
class ExprFixture : public ::testing::Test {
protected:
    struct Asked {
        QString Name;
        bool IsCall = false;
        QStringList Arguments;
    };

    void SetUp() override
    {
        FSaved = DefaultFormatSettings();
        DefaultFormatSettings() = TFormatSettings::Italian();
        // Each test starts from a freshly freed evaluator, with only this fixture's handler
        // installed.
        FreeExpressionEvaluator();
        SetExpressionHandler(
            [this](const QString& name, const QStringList* arguments, Variant& value) {
                // The question is logged before any answer, so the log also holds names that
                // nothing answers.
                AskedLog.push_back({name, arguments != nullptr, arguments ? *arguments : QStringList()});
                if (arguments) {
                    if (OnCall)
                        OnCall(name, *arguments, value);
                } else if (auto it = Names.find(name); it != Names.end()) {
                    value = it.value();
                } else if (OnName) {
                    OnName(name, value);
                }
            },
            this);
    }

    void TearDown() override
    {
        FreeExpressionEvaluator();
        DefaultFormatSettings() = FSaved;
    }

    // The value of a text, or the message of the exception it throws, as "error: ...".
    static QString Outcome(const QString& text, Variant* value = nullptr)
    {
        try {
            Variant v = EvaluateExpression(text);
            if (value)
                *value = v;
            return v.DebugText();
        } catch (const Exception& e) {
            return QStringLiteral("error: ") + e.Message();
        }
    }

    QHash<QString, Variant> Names;
    std::function<void(const QString&, Variant&)> OnName;
    std::function<void(const QString&, const QStringList&, Variant&)> OnCall;
    std::vector<Asked> AskedLog;

private:
    TFormatSettings FSaved;
};

} // namespace ExprTest
