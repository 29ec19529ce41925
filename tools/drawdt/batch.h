// Many drawings converted in one run, each in a worker process of its own.
#pragma once
#include "options.h"
#include "produce.h"

// drawdt convert|render FILE... --outdir DIR: writes DIR/NAME.EXT of kind for every FILE,
// opt.jobs at a time, with progress and a summary; the exit status.
int run_batch(const Options &opt, OutputKind kind);
