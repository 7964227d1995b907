#pragma once

class RunnerWindow;

/// Registers the platform components the application library reaches, in a fixed order. The
/// other platform facilities (files, Bluetooth, printing, settings, paths, links) are Qt modules
/// the library calls directly; only the window is the host's own.
void registerGeneratedPlugins(RunnerWindow &window);
