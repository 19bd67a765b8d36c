#!/usr/bin/env python3
"""halto benchmark summary: measures halto and prints every figure against its goal, PASS or MISS.

Usage: summary.py PROGRAMS_JSON [--parts startup,wall,memory,binary,growth,engine]
                  [--rounds N] [--runs N] [--no-locale-gen]
PROGRAMS_JSON is written by the build (bench/CMakeLists.txt): the paths of halto, of the programs it
is compared with and of the benchmark programs. `cmake --workflow --preset bench` builds them all
and runs this with every part.

Instructions are valgrind's callgrind counts, read from the totals line of each profile: they
repeat exactly on a busy machine. Wall time is taken over shell loops of runs, the programs in turn
in every round. The quoting engine's figures are Google Benchmark's JSON output. Every figure also
goes to RESULTS/summary.json (summary-PARTS.json for a run of some parts).
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import struct
import subprocess
import sys
import time

ARCHIVE_LOCALE = 'de_DE.UTF-8'
FLOOR_LOCALES = ('C', 'C.UTF-8')  # where the floor's goals are set
# Instruction goals: (run, program compared with) -> (most instructions as a multiple of that
# program's, locales where it applies or None for all).
INSTRUCTION_GOALS = {
    ('0', 'empty'): (1.15, None), ('0', 'floor'): (1.05, FLOOR_LOCALES),
    ('--help', 'before'): (1.10, None), ('--help', 'floor'): (1.10, FLOOR_LOCALES),
    ('5x', 'before'): (1.10, None), ('5x', 'floor'): (1.10, FLOOR_LOCALES),
}
COMPARED = {'0': ('empty', 'floor', 'wait0', 'before'), '--help': ('before', 'floor'),
            '5x': ('before', 'floor')}
goals = []  # (text, passed)


def goal(text, passed):
    goals.append((text, passed))
    return 'PASS' if passed else 'MISS'


def run(argv, env=None, **kwargs):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, **kwargs)


def output(argv, env=None):
    return run(argv, env, capture_output=True, text=True).stdout.strip()


def in_archive(name):
    return name.replace('UTF-8', 'utf8') in output(['localedef', '--list-archive']).split()


def add_to_archive(allowed):
    """Puts de_DE.UTF-8 in the system's locale archive, as on a user's machine; returns why it is
    not there, or None."""
    if in_archive(ARCHIVE_LOCALE):
        return None
    if not allowed or os.geteuid() != 0:
        return 'not in the locale archive, and ' + (
            '--no-locale-gen was given' if not allowed else 'adding it takes root (locale-gen)')
    line = ARCHIVE_LOCALE + ' UTF-8'
    print(f'changing the system: {ARCHIVE_LOCALE} is not in the locale archive, so this appends '
          f'"{line}" to /etc/locale.gen and runs `locale-gen --keep-existing`')
    with open('/etc/locale.gen', 'a+') as table:
        table.seek(0)
        if line not in (entry.strip() for entry in table):
            table.write(line + '\n')
    done = run(['locale-gen', '--keep-existing'], capture_output=True, text=True)
    if done.returncode != 0 or not in_archive(ARCHIVE_LOCALE):
        return 'locale-gen did not add it: ' + (done.stderr or done.stdout).strip()
    return None


def locales(results, allow_locale_gen):
    """The locales measured: (name, environment or None when it cannot be had, note)."""
    base = {'PATH': '/usr/bin:/bin'}
    folder = os.path.join(results, 'locales')
    os.makedirs(folder, exist_ok=True)
    found = [('C', dict(base, LC_ALL='C'), 'built into the C library')]
    for name, source, label in (('C.UTF-8', 'C', 'C.UTF-8'),
                                (ARCHIVE_LOCALE, 'de_DE', 'de_DE.UTF-8, folder')):
        env, note = dict(base, LC_ALL=name), "the system's"
        if name != 'C.UTF-8' or output(['locale', 'charmap'], env) != 'UTF-8':
            run(['localedef', '-c', '-i', source, '-f', 'UTF-8', os.path.join(folder, name)],
                capture_output=True)
            env['LOCPATH'], note = folder, f'made with localedef in {folder} (LOCPATH)'
        found.append((label, env if output(['locale', 'charmap'], env) == 'UTF-8' else None, note))
    reason = add_to_archive(allow_locale_gen)
    found.append(('de_DE.UTF-8, archive', None if reason else dict(base, LC_ALL=ARCHIVE_LOCALE),
                  reason or 'in /usr/lib/locale/locale-archive (locale-gen)'))
    return found


def instructions(task):
    """(key, (instructions, exit status)) of one run under callgrind."""
    key, env, argv, folder = task
    profile = os.path.join(folder, key.replace(' ', '_') + '.out')
    status = run(['valgrind', '--tool=callgrind', '-q', '--callgrind-out-file=' + profile] + argv,
                 env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(profile) as lines:
        totals = [line.split()[1] for line in lines if line.startswith('totals:')]
    return key, (int(totals[0]), status)


def loop_seconds(env, program, runs):
    script = 'for ((i = 0; i < $1; i++)); do "$2" 0; done'
    start = time.perf_counter()
    run(['bash', '-c', script, 'loop', str(runs), program], env, check=True,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kib(peak_rss, program, argument, env):
    """The child's VmHWM at exit, or getrusage's rougher figure where it cannot be traced."""
    rss, hwm, _ = map(int, output([peak_rss, program, argument], env).split())
    return hwm if hwm >= 0 else rss


def needed_libraries(path):
    """The DT_NEEDED names of a 64-bit little-endian ELF file."""
    with open(path, 'rb') as file:
        data = file.read()
    (table,) = struct.unpack_from('<Q', data, 0x28)  # e_shoff
    entry_size, count = struct.unpack_from('<HH', data, 0x3a)  # e_shentsize, e_shnum
    sections = [struct.unpack_from('<IIQQQQIIQQ', data, table + i * entry_size)
                for i in range(count)]
    names = []
    for _, kind, _, _, offset, size, link, _, _, _ in sections:
        for at in range(offset, offset + size, 16) if kind == 6 else ():  # SHT_DYNAMIC
            tag, value = struct.unpack_from('<qQ', data, at)
            if tag == 1:  # DT_NEEDED: an offset into the linked string table
                start = sections[link][4] + value
                names.append(data[start:data.index(b'\0', start)].decode())
    return names


def size_name(size):
    size = int(size)
    return f'{size >> 20} MiB' if size >= 1 << 20 else f'{size >> 10} KiB' if size >= 1024 \
        else f'{size} B'


def engine_table(path, locale):
    """Prints one run of the quoting benchmark as a table and scores its goals."""
    with open(path) as file:
        runs = [r for r in json.load(file)['benchmarks'] if r.get('run_type') == 'iteration']
    cells = {tuple(r['name'].split('/')[:3]): r for r in runs
             if not r['name'].startswith('catalogue-lookups')}
    lookups = [r['time_per_copy_time'] for r in runs if r['name'].startswith('catalogue-lookups')]
    styles, kinds = (list(dict.fromkeys(key[i] for key in cells)) for i in (0, 1))
    sizes = sorted({key[2] for key in cells}, key=int)
    print(f'\n== quoting engine, {locale}: MB/s of the fastest batch, and its time as a multiple '
          'of the copy loop timed beside it ==')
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

    def worst(text, limit, chosen_styles, chosen_kinds):
        ratio, (style, kind, size) = max((cells[(s, k, z)]['time_per_copy_time'], (s, k, z))
                                         for s in chosen_styles for k in chosen_kinds for z in sizes)
        goal(f'engine ({locale}): {text} within {limit}x of the copy loop (worst {ratio:.2f}x: '
             f'{style}, {kind}, {size_name(size)})', ratio <= limit)
    worst('literal on plain ASCII', 1.5, ['literal'], ['ascii'])
    for style in styles[1:8]:  # the shell, C and escape styles
        worst(f'{style} on plain ASCII', 3, [style], ['ascii'])
    worst('every style on every input', 20, styles, kinds)
    worst('every style but locale, clocale on every input', 20,
          [s for s in styles if s not in ('locale', 'clocale')], kinds)
    return {'cells': {'/'.join(key): r for key, r in cells.items()}, 'lookups': lookups}


def main():
    parser = argparse.ArgumentParser(description='halto benchmark summary')
    parser.add_argument('programs')
    every_part = 'startup,wall,memory,binary,growth,engine'
    parser.add_argument('--parts', default=every_part)
    parser.add_argument('--rounds', type=int, default=15, help='rounds of wall-time loops')
    parser.add_argument('--runs', type=int, default=400, help='runs in one wall-time loop')
    parser.add_argument('--no-locale-gen', action='store_true',
                        help="never add de_DE.UTF-8 to the system's locale archive")
    args = parser.parse_args()
    parts = set(args.parts.split(','))
    with open(args.programs) as file:
        p = json.load(file)
    results, halto, commit = p['results'], p['halto'], p['before_commit']
    os.makedirs(os.path.join(results, 'callgrind'), exist_ok=True)
    # The programs halto is compared with; halto as of `commit` only where it could be built.
    programs = {name: p[name] for name in ('empty', 'wait0', 'floor', 'before') if p[name]}
    labels = {'empty': 'the empty program', 'wait0': 'wait0', 'floor': 'the floor',
              'before': f'halto {commit}'}
    figures = {}
    print(f'halto benchmark, {time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())}: halto at '
          f'{output(["git", "-C", p["source"], "describe", "--always", "--dirty"]) or "unknown"}, '
          f'{os.cpu_count()} CPUs, load average {os.getloadavg()[0]:.2f}, '
          f'kernel {os.uname().release}')
    print('compared with: the empty program (bench/empty.c, `int main(void){return 0;}`, -O2); '
          'wait0 (bench/wait0.c: the same plus the zero-length wait that `halto 0` makes); the floor '
          '(bench/floor.c: what any command of this kind does); '
          + (f'halto as of {commit}, before the quiet start' if 'before' in programs else
             'NOT halto before the quiet start: the build found no commit to build it from'))
    measured = locales(results, not args.no_locale_gen)
    for name, env, note in measured:
        print(f'locale {name}: ' + (note if env else 'SKIPPED: ' + note))
    measured = [(name, env) for name, env, _ in measured if env]

    counted = 'startup' in parts or 'growth' in parts  # the growth is reckoned from halto's runs
    tasks = [(f'halto {a} {name}', env, [halto, a]) for name, env in measured for a in COMPARED
             if counted]
    tasks += [(f'{program} {a} {name}', env, [programs[program], a]) for name, env in measured
              for a, compared in COMPARED.items() for program in compared
              if program in programs and 'startup' in parts]
    growth = [('operand', 'halto 0', 1, (1000, 10000, 100000), lambda n: ['0'] * n),
              ('byte', 'halto 5x', 2, (1024, 10240, 102400), lambda n: ['5' + 'x' * (n - 1)])]
    for unit, _, _, sizes, make in growth if 'growth' in parts else ():
        tasks += [(f'{unit} {n} {name}', env, [halto] + make(n))
                  for name, env in measured[:2] for n in sizes]
    with concurrent.futures.ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as pool:
        folder = os.path.join(results, 'callgrind')
        ir = dict(pool.map(instructions, [task + (folder,) for task in tasks]))
    figures['instructions'] = {key: count for key, (count, _) in ir.items()}

    if 'startup' in parts:
        print('\n== start-up: instructions (callgrind) of halto and of the programs compared with, '
              'and halto\'s ratio to each ==')
        print('goals: `halto 0` at most 1.15x the empty program; `halto --help` and `halto 5x` at '
              'most 1.10x halto before the quiet start; in C and C.UTF-8 also 1.05x and 1.10x the '
              'floor')
        print(f'{"run":13} {"locale":21} {"halto":>9}'
              + ''.join(f' {labels[name]:>23}' for name in programs))
        for argument, compared in COMPARED.items():
            for name, _ in measured:
                now, status = ir[f'halto {argument} {name}']
                line = f'{"halto " + argument:13} {name:21} {now:9,}'
                for program in programs:
                    if program not in compared:
                        line += ' ' * 24
                        continue
                    then, then_status = ir[f'{program} {argument} {name}']
                    line += f' {then:10,} {now / then:6.3f}x'
                    limit, where = INSTRUCTION_GOALS.get((argument, program), (None, None))
                    if limit and (where is None or name in where):
                        line += ' ' + goal(
                            f'start-up: halto {argument} in {name} at most {limit:.2f}x '
                            f'{labels[program]} ({now / then:.3f}x'
                            + ('' if status == then_status else f', exit status {status} against '
                               f'{then_status}') + ')', now <= limit * then and status == then_status)
                    else:
                        line += ' ' * 5
                print(line.rstrip())

    if 'wall' in parts:
        timed = [('empty', p['empty']), ('halto', halto)] + [
            (name, programs[name]) for name in ('wait0', 'before') if name in programs]
        seconds = {(name, program): [] for name, _ in measured for program, _ in timed}
        for turn in range(args.rounds):
            for name, env in measured:
                for program, path in timed[turn % len(timed):] + timed[:turn % len(timed)]:
                    seconds[(name, program)].append(loop_seconds(env, path, args.runs))
        figures['wall_seconds'] = {f'{prog} {name}': s for (name, prog), s in seconds.items()}
        print(f'\n== start-up: wall time of `PROGRAM 0`, {args.runs} runs in a bash loop, the '
              f'programs in turn in each of {args.rounds} rounds; µs per run (median) and the median '
              'of the rounds\' ratios to the empty program; goal: halto at most 1.15x ==')
        print('(every run includes the shell\'s fork and exec, the same for every program)')
        print(f'{"locale":21} {"empty":>7}' + ''.join(f' {labels.get(program, program):>16}'
                                                     for program, _ in timed[1:]))
        for name, _ in measured:
            line = f'{name:21} {statistics.median(seconds[(name, "empty")]) / args.runs * 1e6:7.0f}'
            for program, _ in timed[1:]:
                ratio = statistics.median(a / b for a, b in zip(seconds[(name, program)],
                                                                seconds[(name, 'empty')]))
                line += (f' {statistics.median(seconds[(name, program)]) / args.runs * 1e6:7.0f}'
                         f' {ratio:6.3f}x')
                if program == 'halto':
                    line += ' ' + goal(f'start-up: halto 0 in {name} at most 1.15x the empty '
                                       f'program\'s wall time ({ratio:.3f}x)', ratio <= 1.15)
            print(line)

    if 'memory' in parts:
        print('\n== peak resident memory, KiB (VmHWM at exit, address randomisation off); goal: '
              '`halto 0` at most the floor + 64 KiB ==')
        print(f'{"run":13} {"locale":21} {"halto":>7} {"floor":>7} {"before":>7} {"empty":>7}')
        figures['memory'] = {}
        for argument in COMPARED:
            for name, env in measured:
                row = {program: peak_kib(p['peak_rss'], path, argument, env)
                       for program, path in [('halto', halto)] + list(programs.items())
                       if program != 'wait0' and (program != 'empty' or argument == '0')}
                figures['memory'][f'{argument} {name}'] = row
                line = f'{"halto " + argument:13} {name:21}' + ''.join(
                    f' {row[k]:7}' if k in row else ' ' * 8 for k in ('halto', 'floor', 'before',
                                                                     'empty'))
                if argument == '0':
                    line += '  ' + goal(f'memory: halto 0 in {name} at most the floor + 64 KiB '
                                        f'({row["halto"] - row["floor"]:+} KiB)',
                                        row['halto'] <= row['floor'] + 64)
                print(line.rstrip())

    if 'binary' in parts:
        stripped = os.path.join(results, 'halto.stripped')
        run(['strip', '-o', stripped, halto], check=True)
        size, libraries = os.path.getsize(stripped), needed_libraries(halto)
        figures['binary'] = {'stripped_bytes': size, 'needed': libraries}
        print(f'\n== the binary ==\nstripped size {size} bytes; run-time libraries: '
              + ' '.join(libraries))
        goal(f'binary: links only the C library ({" ".join(libraries)})', libraries == ['libc.so.6'])
        goal(f'binary: stripped size at most 65536 bytes ({size})', size <= 65536)

    if 'growth' in parts:
        print('\n== growth: instructions per operand ("0" each, less `halto 0`) and per byte of one '
              'invalid operand (less `halto 5x`); goal: flat within 20 % ==')
        for name, _ in measured[:2]:
            for unit, base, base_units, sizes, _ in growth:
                each = [(ir[f'{unit} {n} {name}'][0] - ir[f'{base} {name}'][0]) / (n - base_units)
                        for n in sizes]
                spread = (max(each) / min(each) - 1) * 100
                print(f'{name:21} per {unit:8}' + ''.join(f'  {n:>6}: {e:8.2f}'
                                                          for n, e in zip(sizes, each))
                      + f'   spread {spread:.1f} %')
                goal(f'growth: instructions per {unit} flat in {name} (spread {spread:.1f} %)',
                     spread <= 20)

    if 'engine' in parts:
        figures['engine'] = {}
        for name, env in measured[1::-1]:  # C.UTF-8, then C
            out = os.path.join(results, f'quote-{name}.json')
            print(f'\n(running the quoting engine benchmark in {name}, a minute or two)', flush=True)
            with open(os.path.join(results, f'quote-{name}.txt'), 'w') as console:
                run([p['quote_bench'], '--benchmark_out=' + out, '--benchmark_out_format=json'],
                    env, check=True, stdout=console, stderr=subprocess.STDOUT)
            figures['engine'][name] = engine_table(out, name)

    # A run of some parts does not overwrite the figures of a whole run.
    saved = os.path.join(results, 'summary.json' if parts == set(every_part.split(',')) else
                         'summary-' + '-'.join(sorted(parts)) + '.json')
    with open(saved, 'w') as file:
        json.dump({'figures': figures, 'goals': goals}, file, indent=1)
    print('\n== goals ==')
    for text, passed in goals:
        print(f'{"PASS" if passed else "MISS"}  {text}')
    print(f'(figures in {saved}, callgrind profiles in {results}/callgrind)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
