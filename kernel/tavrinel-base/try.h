// Early return of an error from a std::expected, so a body reads as its steps.
#pragma once

#include <expected>
#include <utility>

// Returns the error of an expected expression from the enclosing function.
#define TAVRINEL_TRY(expr)                                                                                         \
    do {                                                                                                           \
        if (auto tavrinel_try_ = (expr); !tavrinel_try_) return std::unexpected(std::move(tavrinel_try_).error()); \
    } while (0)

// Declares `name` as the value of an expected expression, or returns its error.
#define TAVRINEL_LET(name, expr)                                                                \
    auto name##_tavrinel_let_ = (expr);                                                         \
    if (!name##_tavrinel_let_) return std::unexpected(std::move(name##_tavrinel_let_).error()); \
    auto name = std::move(*name##_tavrinel_let_)

// Assigns the value of an expected expression to `lhs`, or returns its error.
#define TAVRINEL_TRY_SET(lhs, expr)                                                   \
    do {                                                                              \
        auto tavrinel_try_ = (expr);                                                  \
        if (!tavrinel_try_) return std::unexpected(std::move(tavrinel_try_).error()); \
        lhs = std::move(*tavrinel_try_);                                              \
    } while (0)
