// The configuration file: user mode and the value lists of the Strength,
// Style and Book combo options.
#pragma once

// Reads the configuration file once at start-up. Without a file the engine
// keeps power mode and the built-in lists; with one it starts from normal
// mode and empty lists and applies the file's lines, later lines winning.
void ReadConfigFile(const char* path = "tarvik.ini");
