#pragma once

#include <cstdint>

// Placeholder until the expression values land: the tagged value of expressions. The report
// uses Variant(int32_t), Variant(double), Variant::Null() and default construction (Empty).
class Variant {
public:
    Variant() = default;
    explicit Variant(int32_t v) : I(v), T(1) {}
    explicit Variant(double v) : D(v), T(2) {}
    static Variant Null()
    {
        Variant v;
        v.T = 9;
        return v;
    }
    int32_t I = 0;
    double D = 0;
    int T = 0;
};
