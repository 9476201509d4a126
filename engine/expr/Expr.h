#pragma once

#include "engine/expr/Variant.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

// Hashes a text for the caches kept per expression or name text: short texts, hashed on every
// evaluation, so the hash is a plain pass over the characters.
struct TTextHash {
    size_t operator()(const QString& text) const noexcept
    {
        size_t hash = 14695981039346656037ULL;
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 1099511628211ULL;
        return hash;
    }
};
struct TTextEqual {
    bool operator()(const QString& a, const QString& b) const noexcept
    {
        return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
    }
};

// A front to a cache by text, for texts handed in again and again as the same string (a text
// object's bracket, a band's condition), found by the address of their characters. A slot holds
// the string it was filled from, so a text over the very characters the slot holds has the
// slot's text (characters two strings share are never written in place). A string over
// characters it does not own (a literal, fromRawData) may change under it: its slot holds a
// copy, and the characters are compared. The slots point into the cache, so they are dropped
// whenever the cache is emptied.
template <class T> class TRecentTexts {
public:
    T* Find(const QString& text) const
    {
        for (const TSlot& slot : FSets[SetOf(text.constData())])
            if (slot.Chars == text.constData() && slot.Text.size() == text.size())
                return SameText(slot, text) ? slot.Value : nullptr;
        return nullptr;
    }
    // The newest text of a set comes first; the oldest one makes room.
    void Keep(const QString& text, T& value)
    {
        TSet& set = FSets[SetOf(text.constData())];
        const bool owned = text.capacity() != 0;
        std::move_backward(set.begin(), set.end() - 1, set.end());
        set[0] = {text.constData(), owned ? text : QString(text.constData(), text.size()), &value};
    }
    void Clear() { FSets.fill(TSet{}); }

private:
    struct TSlot {
        const QChar* Chars = nullptr;
        QString Text;
        T* Value = nullptr;
    };
    static bool SameText(const TSlot& slot, const QString& text)
    {
        return slot.Text.constData() == slot.Chars || std::equal(text.begin(), text.end(), slot.Text.begin());
    }
    static size_t SetOf(const QChar* chars)
    {
        const auto address = uint64_t(reinterpret_cast<uintptr_t>(chars));
        return size_t((address * 0x9E3779B97F4A7C15ULL) >> 58); // the top bits of a multiplicative hash
    }
    static constexpr size_t kSets = 64; // 2^(64 - 58)
    using TSet = std::array<TSlot, 4>;
    std::array<TSet, kSets> FSets{};
};

// A cache by text behind the front above. Entries never move (a node container), and the front
// is emptied with the cache, so a slot never points at a freed entry.
template <class T> class TTextCache {
public:
    // The entry for text, made by make() when there is none. A full cache is emptied first, but
    // only where mayClear says no caller up the stack holds an entry.
    template <class Make> T& Get(const QString& text, bool mayClear, size_t limit, Make&& make)
    {
        if (T* recent = FRecent.Find(text))
            return *recent;
        auto at = FEntries.find(text);
        if (at == FEntries.end()) {
            T made = make();
            if (mayClear && FEntries.size() >= limit) {
                FRecent.Clear();
                FEntries.clear();
            }
            at = FEntries.try_emplace(text, std::move(made)).first;
        }
        FRecent.Keep(text, at->second);
        return at->second;
    }

private:
    std::unordered_map<QString, T, TTextHash, TTextEqual> FEntries;
    TRecentTexts<T> FRecent;
};

// The handler answers every name, bracketed reference and function call of an expression. It is
// given the name as written, the argument texts of a call (nullptr for a name; an empty list for
// a call with empty parentheses) and a value cleared to Empty; it stores the answer, or leaves
// the value Empty when it does not know the name. It may evaluate expressions itself (arguments,
// expression variables). An exception it throws reaches the caller of EvaluateExpression.
using TnbExpressionHandler = std::function<void(const QString& name, const QStringList* arguments, Variant& value)>;

// A whole text that is one name, one bracketed reference or one call and nothing more, read as the
// parser reads it: the name or reference as written, and the argument texts of a call.
struct TnbSingleReference {
    bool Valid = false; // false: the text is anything else, and is parsed in full
    QString Name;
    bool IsCall = false;
    QStringList Arguments;
};

// The one expression evaluator of the process. It keeps the installed handler and the error
// mode: every evaluation parses its text in one left-to-right pass, with its own cursor on the
// stack, so handlers can evaluate nested expressions freely. Texts are mostly a single name or
// call ("[Importo]", "SUM(Importo)") asked for again on every record: how such a text reads is
// kept by text, and the handler is asked straight away, with the same checks, nesting levels and
// errors as the full parse.
class TnbExpr {
public:
    // Evaluates a whole text (EvaluateExpression).
    void Evaluate(const QString& text, Variant& value);
    void SetHandler(TnbExpressionHandler handler, const void* owner);
    const void* HandlerOwner() const { return FHandlerOwner; }
    bool HasHandler() const { return bool(FHandler); }
    // Hands one name or call to the handler, which leaves the value Empty when it does not know it.
    void AskHandler(const QString& name, const QStringList* arguments, Variant& value);
    void SetErrorMode(uint8_t mode) { FErrorMode = mode; }
    uint8_t ErrorMode() const { return FErrorMode; }

    // How deeply groups, NOTs and nested evaluations (an expression variable that names itself)
    // may nest before the evaluation fails with an ordinary error instead of exhausting the stack.
    static constexpr int MaxNesting = 200;

private:
    friend struct TnbExprParser;
    // Whether a text is a single reference; first checks the parentheses of a text not seen yet,
    // as every evaluation must. An entry
    // stays where it is while others are added, and the cache is emptied only by an outermost
    // evaluation, so a reference being asked for stays valid through nested evaluations.
    const TnbSingleReference& SingleReferenceOf(const QString& text);

    TnbExpressionHandler FHandler;
    TTextCache<TnbSingleReference> FSingleReferences;
    const void* FHandlerOwner = nullptr;
    uint8_t FErrorMode = 0;
    int FNesting = 0;
};

// Creates the evaluator when it does not exist yet, checks the parentheses and evaluates the
// text; the value receives the result (Null for an empty text). Errors are thrown as Exception
// with the Italian message.
void EvaluateExpression(const QString& text, Variant& value);
Variant EvaluateExpression(const QString& text);

// Asks the installed handler for one name without arguments (the value routine of text objects
// tries a bracketed text as a name before it evaluates it); the value stays Empty when no handler
// is installed or the handler does not know the name.
void ResolveExpressionName(const QString& name, Variant& value);

// Installs the handler every later evaluation calls; `owner` (the report that installs it) only
// tags it, so that the owner can take it away again.
void SetExpressionHandler(TnbExpressionHandler handler, const void* owner = nullptr);
// Removes the handler when `owner` installed it, so that a report being freed leaves no handler
// that reaches into it; a handler of another owner stays.
void RemoveExpressionHandler(const void* owner);
// 0: a failing operator throws the type error; 1: it gives the Integer 0 (the aggregate scan).
void SetExpressionErrorMode(uint8_t mode);
uint8_t ExpressionErrorMode();
// Frees the evaluator (handler and mode); the next entry call makes a fresh one.
void FreeExpressionEvaluator();
