#!/usr/bin/env python3
"""halto benchmark, the reporting part: reads the figures that bench/measure.py wrote and prints
each against the one table of goals below, PASS or MISS; figures with no goal are information.

Usage: report.py MEASUREMENTS_JSON
"""
import json
import statistics
import sys

FLOOR_LOCALES = ('C', 'C.UTF-8')
# Every goal of the benchmark, once: (figure, run or unit, program compared with, limit, locales
# where it applies or None for every one). Instructions and wall time are limits on the multiple
# of the compared program's figure in the same locale; memory on the KiB above it; growth on the
# spread of the figures per unit, in per cent; the binary on its stripped bytes and on the exact
# list of its run-time libraries; the static musl halto's start-up on its instructions and on the
# multiple of the empty program's wall time, and its size as the binary's. The quoting engine's
# figures have no goal.
GOALS = (
    ('instructions', '0', 'empty', 1.15, None),
    ('instructions', '0', 'floor', 1.05, FLOOR_LOCALES),
    ('instructions', '--help', 'before', 1.10, None),
    ('instructions', '--help', 'floor', 1.10, FLOOR_LOCALES),
    ('instructions', '5x', 'before', 1.10, None),
    ('instructions', '5x', 'floor', 1.10, FLOOR_LOCALES),
    ('wall', '0', 'empty', 1.15, None),
    ('memory', '0', 'floor', 64, None),
    ('growth', 'operand', None, 20, None),
    ('growth', 'byte', None, 20, None),
    ('stripped size', None, None, 65536, None),
    ('libraries', None, None, ['libc.so.6'], None),
    ('static instructions', '0', None, 10000, ('C',)),
    ('static wall', '0', 'empty', 0.7, ('C',)),
    ('static stripped size', None, None, 128 * 1024 - 1, None),
)
# The programs of the static part, by their keys in the measurements.
STATIC_NAMES = {'empty': 'empty, glibc, dynamic', 'empty-glibc-static': 'empty, glibc, static',
                'empty-musl': 'empty, musl, dynamic', 'empty-musl-static': 'empty, musl, static',
                'halto': 'halto, dynamic glibc', 'static': 'halto, static musl'}
results = []  # (goal text, figure text, passed)


def goal_of(figure, run, compared, locale):
    """The row of GOALS for this figure in this locale, or None where it has no goal."""
    for row in GOALS:
        if row[:3] == (figure, run, compared) and (row[4] is None or locale in row[4]):
            return row
    return None


def goal_text(figure, run, compared, limit, where, labels):
    against = labels.get(compared, compared)
    texts = {
        'instructions': lambda: f'halto {run}: instructions at most {limit:.2f}x {against}\'s',
        'wall': lambda: f'halto {run}: wall time at most {limit:.2f}x {against}\'s',
        'memory': lambda: f'halto {run}: peak memory at most {against}\'s + {limit} KiB',
        'growth': lambda: f'instructions per {run} flat within {limit} %',
        'stripped size': lambda: f'the binary: stripped size at most {limit} bytes',
        'libraries': lambda: f'the binary: run-time libraries {" ".join(limit)} alone',
        'static instructions': lambda: f'static halto {run}: instructions at most {limit}',
        'static wall': lambda: f'static halto {run}: wall time at most {limit:.2f}x {against}\'s',
        'static stripped size': lambda: f'the static binary: stripped size at most {limit} bytes',
    }
    return texts[figure]() + (f', in {" and ".join(where)}' if where else '')


def judge(figure, run, compared, locale, passed, shown, labels):
    """Scores one figure against its goal; returns the mark to print beside it."""
    row = goal_of(figure, run, compared, locale)
    if row is None:
        return ''
    limit = row[3]
    text = goal_text(*row, labels)
    results.append((text + (f' ({locale})' if locale else ''), shown, passed(limit)))
    return 'PASS' if passed(limit) else 'MISS'


def per_run_us(seconds, runs):
    return statistics.median(seconds) / runs * 1e6


def round_ratio(seconds, against):
    """The median of the rounds' ratios of one program's loop time to another's."""
    return statistics.median(a / b for a, b in zip(seconds, against))


def size_name(size):
    size = int(size)
    return f'{size >> 20} MiB' if size >= 1 << 20 else f'{size >> 10} KiB' if size >= 1024 \
        else f'{size} B'


def engine_table(runs, locale):
    """Prints one run of the quoting benchmark as a table: information, with no goal."""
    cells = {tuple(r['name'].split('/')[:3]): r for r in runs
             if not r['name'].startswith('catalogue-lookups')}
    lookups = [r['time_per_copy_time'] for r in runs if r['name'].startswith('catalogue-lookups')]
    styles, kinds = (list(dict.fromkeys(key[i] for key in cells)) for i in (0, 1))
    sizes = sorted({key[2] for key in cells}, key=int)
    print(f'\n== quoting engine, {locale}: MB/s of the fastest batch, and its time as a multiple '
          'of the copy loop timed beside it (information, no goal) ==')
    print(f'{"style":20} {"input":10}' + ''.join(f' {size_name(size):>17}' for size in sizes))
    for kind in kinds:
        print(f'{"(copy loop)":20} {kind:10}' + ''.join(
            f' {max(cells[(s, kind, z)]["copy_bytes_per_second"] for s in styles) / 1e6:9.1f}'
            + ' ' * 8 for z in sizes))
        for style in styles:
            print(f'{style:20} {kind:10}' + ''.join(
                f' {cells[(style, kind, z)]["engine_bytes_per_second"] / 1e6:9.1f}'
                f' {cells[(style, kind, z)]["time_per_copy_time"]:6.2f}x' for z in sizes))
    if lookups:
        print('the catalogue lookups and the encoding name alone, which locale and clocale ask '
              f'for on every call: {lookups[0]:.2f}x the copy loop at 16 B')


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(sys.argv[1]) as file:
        m = json.load(file)
    run, programs, commit = m['run'], m['programs'], m['before_commit']
    labels = {'empty': 'the empty program', 'wait0': 'wait0', 'floor': 'the floor',
              'before': f'halto {commit}'}
    print(f'halto benchmark, {run["date"]}: halto at {run["commit"]}, {run["cpus"]} CPUs, load '
          f'average {run["load_average"]:.2f}, kernel {run["kernel"]}')
    print('compared with: the empty program (bench/empty.c, `int main(void){return 0;}`, -O2); '
          'wait0 (bench/wait0.c: the same plus the zero-length nanosleep call that `halto 0` '
          'makes); the floor (bench/floor.c: what any command of this kind does); '
          + (f'halto as of {commit}, before the quiet start' if 'before' in programs else
             'NOT halto before the quiet start: the build found no commit to build it from'))
    for locale in m['locales']:
        print(f'locale {locale["name"]}: '
              + (locale['note'] if locale['measured'] else 'SKIPPED: ' + locale['note']))
    for part, why in run.get('skipped', {}).items():
        print(f'part {part}: SKIPPED: {why}')
    measured = [locale['name'] for locale in m['locales'] if locale['measured']]
    print('\n== goals ==')
    for figure, run_name, compared, limit, where in GOALS:
        print('  ' + goal_text(figure, run_name, compared, limit, where, labels))
    ir = m.get('instructions', {})

    if 'startup' in run['parts']:
        print('\n== start-up: instructions (callgrind) of halto and of the programs compared with, '
              'and halto\'s ratio to each ==')
        print(f'{"run":13} {"locale":21} {"halto":>9}'
              + ''.join(f' {labels[name]:>23}' for name in programs))
        for argument, compared in m['compared'].items():
            for name in measured:
                now, status = ir[f'halto {argument} {name}']
                line = f'{"halto " + argument:13} {name:21} {now:9,}'
                for program in programs:
                    if program not in compared:
                        line += ' ' * 24
                        continue
                    then, then_status = ir[f'{program} {argument} {name}']
                    ratio = now / then
                    shown = f'{ratio:.3f}x' + ('' if status == then_status else
                                               f', exit status {status} against {then_status}')
                    mark = judge('instructions', argument, program, name,
                                 lambda limit: ratio <= limit and status == then_status,
                                 shown, labels)
                    line += f' {then:10,} {ratio:6.3f}x {mark:4}'
                print(line.rstrip())

    if 'wall' in m:
        wall = m['wall']
        seconds, runs = wall['seconds'], wall['runs_per_loop']
        print(f'\n== start-up: wall time of `PROGRAM 0`, {runs} runs in a dash loop, the '
              f'programs in turn in each of {wall["rounds"]} rounds; µs per run (median) and the '
              'median of the rounds\' ratios to the empty program ==')
        print('(every run includes the shell\'s fork and exec, the same for every program)')
        others = wall['programs'][1:]
        print(f'{"locale":21} {"empty":>7}' + ''.join(f' {labels.get(p, p):>21}' for p in others))
        for name in measured:
            line = f'{name:21} {per_run_us(seconds[f"empty {name}"], runs):7.0f}'
            for program in others:
                ratio = round_ratio(seconds[f'{program} {name}'], seconds[f'empty {name}'])
                mark = judge('wall', '0', 'empty', name, lambda limit: ratio <= limit,
                             f'{ratio:.3f}x', labels) if program == 'halto' else ''
                line += (f' {per_run_us(seconds[f"{program} {name}"], runs):7.0f}'
                         f' {ratio:6.3f}x {mark:4}')
            print(line.rstrip())

    if 'memory_kib' in m:
        print('\n== peak resident memory, KiB (VmHWM at exit, address randomisation off) ==')
        print(f'{"run":13} {"locale":21} {"halto":>7} {"floor":>7} {"before":>7} {"empty":>7}')
        for argument in m['compared']:
            for name in measured:
                row = m['memory_kib'][f'{argument} {name}']
                line = f'{"halto " + argument:13} {name:21}' + ''.join(
                    f' {row[k]:7}' if k in row else ' ' * 8
                    for k in ('halto', 'floor', 'before', 'empty'))
                if 'floor' in row:
                    above = row['halto'] - row['floor']
                    line += '  ' + judge('memory', argument, 'floor', name,
                                         lambda limit: above <= limit, f'{above:+} KiB', labels)
                print(line.rstrip())

    if 'binary' in m:
        size, libraries = m['binary']['stripped_bytes'], m['binary']['needed']
        print('\n== the binary ==')
        print(f'stripped size {size} bytes '
              + judge('stripped size', None, None, None, lambda limit: size <= limit, f'{size}',
                      labels))
        print(f'run-time libraries: {" ".join(libraries)} '
              + judge('libraries', None, None, None, lambda limit: libraries == limit,
                      ' '.join(libraries), labels))

    if 'growth' in m:
        print('\n== growth: instructions per operand ("0" each, less `halto 0`) and per byte of one '
              'invalid operand (less `halto 5x`) ==')
        for name in measured[:2]:
            for g in m['growth']:
                unit, sizes = g['unit'], g['sizes']
                base = ir[f'halto {g["base"]} {name}'][0]
                each = [(ir[f'{unit} {n} {name}'][0] - base) / (n - g['base_units'])
                        for n in sizes]
                spread = (max(each) / min(each) - 1) * 100
                mark = judge('growth', unit, None, name, lambda limit: spread <= limit,
                             f'spread {spread:.1f} %', labels)
                print(f'{name:21} per {unit:8}' + ''.join(f'  {n:>6}: {e:8.2f}'
                                                          for n, e in zip(sizes, each))
                      + f'   spread {spread:.1f} % {mark}')

    if 'static' in m:
        static = m['static']
        runs, empty = static['runs_per_loop'], static['wall_seconds']['empty 0 C']
        print(f'\n== the static musl halto and the empty program linked each way: instructions; '
              f'wall time in dash loops ({runs} runs, {static["rounds"]} rounds), µs per run '
              '(median, least) and the ratio to the dynamic glibc empty program\'s; peak KiB ==')
        print(f'{"program":21} {"run":12} {"locale":8} {"instructions":>12} {"":4} {"µs":>5} '
              f'{"least":>5} {"ratio":>7} {"":4} {"KiB":>5}')
        for key in static['runs']:
            program, argument, name = key.split(' ', 2)
            count, seconds = static['instructions'][key][0], static['wall_seconds'][key]
            ratio = round_ratio(seconds, empty)
            marks = [judge('static instructions', argument, None, name,
                           lambda limit: count <= limit, f'{count:,}', labels),
                     judge('static wall', argument, 'empty', name, lambda limit: ratio <= limit,
                           f'{ratio:.3f}x', labels)] if program == 'static' else ['', '']
            run_name = '' if program.startswith('empty') else 'halto ' + argument
            print(f'{STATIC_NAMES[program]:21} {run_name:12} {name:8} {count:12,} {marks[0]:4} '
                  f'{per_run_us(seconds, runs):5.0f} {min(seconds) / runs * 1e6:5.0f} '
                  f'{ratio:6.3f}x {marks[1]:4} {static["memory_kib"][key]:5}')
        size = static['stripped_bytes']
        print(f'stripped static binary: {size} bytes '
              + judge('static stripped size', None, None, None, lambda limit: size <= limit,
                      f'{size}', labels))

    for name, runs in m.get('engine', {}).items():
        engine_table(runs, name)

    print('\n== each figure against its goal ==')
    for text, shown, passed in results:
        print(f'{"PASS" if passed else "MISS"}  {text}: {shown}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
