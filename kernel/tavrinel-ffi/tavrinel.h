/* The C interface of the kernel: the calling thread's last error, versions,
 * cancel tokens, function help and formula hints, recovery snapshots.
 * Every function has C linkage and lets no exception out; a negative status
 * leaves its message for tavrinel_last_error. */
#ifndef TAVRINEL_FFI_TAVRINEL_H
#define TAVRINEL_FFI_TAVRINEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TAVRINEL_NOEXCEPT noexcept
extern "C" {
#else
#define TAVRINEL_NOEXCEPT
#endif

typedef struct TavrinelCancelToken TavrinelCancelToken;
typedef struct TavrinelRecoverySnapshot TavrinelRecoverySnapshot;

typedef struct TavrinelFunctionInfo {
    char name[64];
    char signature[512];
    char category[64];
    char description[256];
} TavrinelFunctionInfo;

typedef struct TavrinelFormulaHint {
    char function[64];
    int32_t function_index;
    int32_t argument_index;
    char prefix[64];
} TavrinelFormulaHint;

/* Valid until the next failure on this thread; "" before the first. */
const char* tavrinel_last_error(void) TAVRINEL_NOEXCEPT;
const char* tavrinel_version(void) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_version_number(void) TAVRINEL_NOEXCEPT;
int32_t tavrinel_abi_version(void) TAVRINEL_NOEXCEPT;

TavrinelCancelToken* tavrinel_cancel_new(void) TAVRINEL_NOEXCEPT;
void tavrinel_cancel_request(TavrinelCancelToken* token) TAVRINEL_NOEXCEPT;
void tavrinel_cancel_free(TavrinelCancelToken* token) TAVRINEL_NOEXCEPT;

int tavrinel_function_count(const char* locale) TAVRINEL_NOEXCEPT;
int tavrinel_function_info(const char* locale, int index, TavrinelFunctionInfo* out) TAVRINEL_NOEXCEPT;
int tavrinel_formula_hint(const char* locale, const char* text, size_t length, size_t caret,
                          TavrinelFormulaHint* out) TAVRINEL_NOEXCEPT;

int tavrinel_recovery_snapshot_write(const TavrinelRecoverySnapshot* snapshot, const char* path,
                                     const char* password) TAVRINEL_NOEXCEPT;
void tavrinel_recovery_snapshot_free(TavrinelRecoverySnapshot* snapshot) TAVRINEL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
