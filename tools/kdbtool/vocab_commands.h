#pragma once
// kdbtool's vocabulary commands (quantity, node-quantity, material).

// Runs a vocabulary command; -1 when argv[1] is not one.
int kdbVocabCommand(int argc, char** argv);
// The vocabulary part of `kdbtool demo`.
int kdbVocabDemo();
