// Text-stream hooks of the console host: arrays and dictionaries load and save files by name.
#pragma once

// Installs hooks that open the named file relative to the working directory: input reads it
// whole as UTF-8 text (a leading byte-order mark skipped, invalid bytes become U+FFFD); output
// creates or replaces it and writes UTF-8. The mode string is ignored. A file that cannot be opened
// raises ZORCannotOpenFile, one that cannot be read or written ZORFileReadError or
// ZORFileWriteError, naming the file.
void ZORInstallFileTextStreams();
