#pragma once

#include "engine/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// The handler answers every name, bracketed reference and function call of an expression. It is
// given the name as written, the argument texts of a call (nullptr for a name; an empty list for
// a call with empty parentheses) and a value cleared to Empty; it stores the answer, or leaves
// the value Empty when it does not know the name. It may evaluate expressions itself (arguments,
// expression variables). An exception it throws reaches the caller of EvaluateExpression.
using TnbExpressionHandler = std::function<void(const QString& name, const QStringList* arguments, Variant& value)>;

// The one expression evaluator of the process. It keeps only the installed handler and the error
// mode: every evaluation parses its text afresh in one left-to-right pass, with its own cursor on
// the stack, so handlers can evaluate nested expressions freely.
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
    TnbExpressionHandler FHandler;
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
