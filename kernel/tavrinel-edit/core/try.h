// Early return of a PathError, so a command body reads as its steps.
#pragma once

#include <expected>
#include <utility>

// Returns the error of a Result expression from the enclosing function.
#define EDIT_TRY(expr)                                               \
  do {                                                               \
    if (auto edit_try_ = (expr); !edit_try_)                         \
      return std::unexpected(std::move(edit_try_).error());          \
  } while (0)

// Declares `name` as the value of a Result expression, or returns its error.
#define EDIT_LET(name, expr)                                         \
  auto name##_result_ = (expr);                                      \
  if (!name##_result_) return std::unexpected(name##_result_.error()); \
  auto name = std::move(*name##_result_)
