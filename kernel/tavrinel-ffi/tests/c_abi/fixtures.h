/* Test fixtures with C linkage for the C program. */
#ifndef TAVRINEL_FFI_TEST_FIXTURES_H
#define TAVRINEL_FFI_TEST_FIXTURES_H

#include <stddef.h>

#include "tavrinel-ffi/tavrinel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FixtureOperation FixtureOperation;

TavrinelRecoverySnapshot* fixture_snapshot(const char* notice);
FixtureOperation* fixture_operation_start(const TavrinelCancelToken* token);
int fixture_operation_cancelled(const FixtureOperation* operation);
/* -8 with the cancel message when the flag was set, else 0. */
int fixture_operation_finish(FixtureOperation* operation);
void fixture_fail(const char* bytes, size_t size);

#ifdef __cplusplus
}
#endif

#endif
