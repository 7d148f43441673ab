#pragma once
// The dwtool commands that live in files of their own; each returns
// kUnknownCommand for a command it does not know.

constexpr int kUnknownCommand = -100;

int messageCommand(int argc, char** argv);
int timeCommand(int argc, char** argv);
