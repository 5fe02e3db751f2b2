"""Timing shared by the benches' peer scripts: the median of several rounds,
each followed by an untimed reset."""
import statistics
import time


def median_of(rounds, run, reset=lambda: None):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
        reset()
    return statistics.median(times)
