#pragma once

// Placeholder until the expression values land: the tagged value of expressions.
class Variant {
public:
    Variant() = default;
};
