/* The conversion of angles-batch for the WebAssembly module: the batch
 * program's own stream, fed the bytes of its inputs in pieces cut anywhere,
 * giving the bytes angles-batch writes to standard output and standard error
 * for them, as they come. The JavaScript package (npm/) drains both after
 * each call.
 *
 * A converter is one run of `angles-batch [--csv]` over its inputs, one
 * after the other, as the program reads the files it is given. */
#ifndef ANGLES_BINDINGS_WASM_BATCH_CONVERTER_H
#define ANGLES_BINDINGS_WASM_BATCH_CONVERTER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AnglesBatch AnglesBatch;

/* A converter for the input named `name` in messages (the length bytes; "-"
 * is what angles-batch calls standard input), with CSV rows when `csv` is not
 * 0. Null if there is no memory for it. */
AnglesBatch* angles_batch_open(int csv, const char* name, size_t length);

/* The next size bytes of the input. 0, or -1 if memory ran out (the
 * converter is then unusable: close it). */
int angles_batch_feed(AnglesBatch* batch, const char* bytes, size_t size);

/* The end of the current input (its unended last line is converted) and the
 * start of the next, named `name` (the length bytes) in messages, as
 * angles-batch goes on from one file to the next: one output with one CSV
 * header, lines numbered from 1 in each input, a byte-order mark skipped at
 * the start of each, the cap on messages over all of them. 0, or -1 if
 * memory ran out (the converter is then unusable: close it). */
int angles_batch_next_input(AnglesBatch* batch, const char* name, size_t length);

/* The end of the input: its unended last line and the closing count are
 * converted. The exit status of angles-batch (0, 1, 2 or 217), or -1 if
 * memory ran out. Nothing may be fed after it. */
int angles_batch_finish(AnglesBatch* batch);

/* The bytes written to each stream since the last angles_batch_drain; the
 * pointers stay valid until the next call on the converter. */
const char* angles_batch_output(const AnglesBatch* batch);
size_t angles_batch_output_size(const AnglesBatch* batch);
const char* angles_batch_messages(const AnglesBatch* batch);
size_t angles_batch_messages_size(const AnglesBatch* batch);
/* Forgets those bytes, once the caller has taken them. */
void angles_batch_drain(AnglesBatch* batch);

void angles_batch_close(AnglesBatch* batch);

#ifdef __cplusplus
}
#endif

#endif /* ANGLES_BINDINGS_WASM_BATCH_CONVERTER_H */
