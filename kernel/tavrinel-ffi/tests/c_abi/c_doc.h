/* The text-document part of the C program. */
#ifndef TAVRINEL_FFI_TEST_C_DOC_H
#define TAVRINEL_FFI_TEST_C_DOC_H

void print_doc_layout(void);
void check_documents(int* failures);

#endif
