// Opening a run's files, all or nothing.  The source is opened for reading
// and nothing is read from it until the page files are ready.  The page
// files are opened or created, checked, locked against another run, given
// their buffers and only then emptied, both or neither: a refused open
// changes no file, and a page file it created is removed again.
#pragma once

#include <sys/stat.h>

#include "io/page_files.h"
#include "io/source_file.h"

namespace duopager::io {

// Why an open was refused, and what the user is told.
enum class Refusal {
    kNone,
    kCantOpen,  // "Can't open NAME: reason"
    kIsSource,  // "Won't overwrite the source file NAME"
    kOneFile,   // "The page files are one file: NAME"
    kInUse,     // "Can't open NAME: in use by another run of duopager"
    kNoMemory,  // "Not enough memory for the run's buffers"
};

struct Opened {
    Refusal refusal = Refusal::kNone;
    const char* name = nullptr;  // the file it concerns
    int error = 0;               // errno for kCantOpen
};

// The source name that stands for standard input.
inline constexpr char kStandardInput[] = "-";
bool is_standard_input(const char* name);

// Whether `name` stands for a folder: it ends in "/" or names one that
// exists.
bool names_folder(const char* name);

// Opens `name` as the source (not a folder) without reading from it; its
// identity in `id`.  kStandardInput opens standard input anew where it is
// a pipe, FIFO or terminal (so that reading changes no flag of the open
// file the caller shares), else a copy of descriptor 0 whose flags are
// given back when the source is closed; a refusal names it as
// kStandardInput.
Opened open_source(const char* name, SourceFile& source, struct stat& id);

// Opens the page files `odd_name` and `even_name` into `files`, refusing
// the source itself (`source`), two names for one file, a file another run
// of the program holds, and a run whose buffers cannot be had.  `threads`:
// the files may be written on the writer's threads.
Opened open_pages(const char* odd_name, const char* even_name, const struct stat& source,
                  PageFiles& files, bool threads);

}  // namespace duopager::io
