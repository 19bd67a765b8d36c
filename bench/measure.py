#!/usr/bin/env python3
"""halto benchmark, the measuring part: runs halto and the programs it is compared with and
writes every figure, with no judgement, to a JSON file that bench/report.py reads.

Usage: measure.py PROGRAMS_JSON OUTPUT_JSON
                  [--parts startup,wall,memory,binary,growth,engine,static]
                  [--rounds N] [--runs N] [--locale-gen]
PROGRAMS_JSON is written by the build (bench/CMakeLists.txt): the paths of halto, of the programs it
is compared with and of the benchmark programs. The part static runs where it names a static halto
(the static preset's): it measures that one beside this build's halto, and the empty program linked
statically and with musl beside the one linked dynamically with glibc, with gcc and musl-tools.

Instructions are valgrind's callgrind counts, read from the totals line of each profile: they
repeat exactly on a busy machine. Wall time is taken over dash loops of runs, the programs in turn
in every round. The quoting engine's figures are Google Benchmark's JSON output.

de_DE.UTF-8 is measured twice: as a folder made with localedef (LOCPATH), and from a locale archive,
as a user's machine has it. Where the system's archive lacks it, the runs read an archive of its
own, made with localedef --prefix and mounted over /usr/lib/locale in a mount namespace of their
own; the system is not changed. Only --locale-gen adds it to the system's archive instead (as root:
a line in /etc/locale.gen, then locale-gen).
"""
import argparse
import concurrent.futures
import json
import os
import platform
import shutil
import struct
import subprocess
import sys
import time

ARCHIVE_LOCALE = 'de_DE.UTF-8'
SYSTEM_ARCHIVE_FOLDER = '/usr/lib/locale'
EVERY_PART = ('startup', 'wall', 'memory', 'binary', 'growth', 'engine', 'static')
# The runs whose instructions are counted, and the programs each is counted for besides halto.
COMPARED = {'0': ('empty', 'floor', 'wait0', 'before'), '--help': ('before', 'floor'),
            '5x': ('before', 'floor')}
# Instructions for many operands, less a run of one, per operand; and for one long invalid
# operand, less `halto 5x`, per byte: in the first two locales.
GROWTH = (
    {'unit': 'operand', 'base': '0', 'base_units': 1, 'sizes': (1000, 10000, 100000)},
    {'unit': 'byte', 'base': '5x', 'base_units': 2, 'sizes': (1024, 10240, 102400)},
)
# The empty program linked the other three ways, beside the build's dynamic glibc one.
MUSL = f'-specs=/usr/lib/{platform.machine()}-linux-musl/musl-gcc.specs'
EMPTY_LINKS = {'empty-glibc-static': ['-static'], 'empty-musl': [MUSL],
               'empty-musl-static': [MUSL, '-static']}


def growth_arguments(unit, n):
    return ['0'] * n if unit == 'operand' else ['5' + 'x' * (n - 1)]


def run(argv, env=None, **kwargs):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, **kwargs)


def output(argv, env=None):
    return run(argv, env, capture_output=True, text=True).stdout.strip()


def archive_names(prefix_args=()):
    return output(['localedef', *prefix_args, '--list-archive']).split()


def archive_name(name):
    return name.replace('UTF-8', 'utf8')


def private_archive(results, base):
    """The archive locale from an archive of its own, seen by the runs alone: (environment, wrapper
    of every command line, note), or (None, None, why not)."""
    prefix = os.path.join(results, 'archive')
    folder = prefix + SYSTEM_ARCHIVE_FOLDER
    if archive_name(ARCHIVE_LOCALE) not in archive_names(['--prefix=' + prefix]):
        os.makedirs(folder, exist_ok=True)
        made = run(['localedef', '--prefix=' + prefix, '-i', 'de_DE', '-f', 'UTF-8', ARCHIVE_LOCALE],
                   capture_output=True, text=True)
        if archive_name(ARCHIVE_LOCALE) not in archive_names(['--prefix=' + prefix]):
            return None, None, 'localedef could not make an archive: ' + made.stderr.strip()
    if not shutil.which('unshare') or not os.path.isdir(SYSTEM_ARCHIVE_FOLDER):
        return None, None, f'needs unshare (util-linux) and a folder {SYSTEM_ARCHIVE_FOLDER}'
    namespace = ['unshare', '--mount'] + ([] if os.geteuid() == 0 else ['--map-root-user'])
    wrapper = namespace + ['--', 'sh', '-c', 'mount --bind "$0" "$1" && shift && exec "$@"',
                           folder, SYSTEM_ARCHIVE_FOLDER]
    env = dict(base, LC_ALL=ARCHIVE_LOCALE)
    if output(wrapper + ['locale', 'charmap'], env) != 'UTF-8':
        return None, None, ('the archive of its own could not be mounted over '
                            f'{SYSTEM_ARCHIVE_FOLDER} in a mount namespace (unshare --mount)')
    return env, wrapper, (f'from an archive of its own ({folder}, localedef --prefix), mounted over '
                          f'{SYSTEM_ARCHIVE_FOLDER} in a mount namespace of the runs alone')


def add_to_system_archive():
    """Puts de_DE.UTF-8 in the system's locale archive; returns why it is not there, or None."""
    if os.geteuid() != 0:
        return 'adding it to the system takes root (locale-gen)'
    line = ARCHIVE_LOCALE + ' UTF-8'
    print(f'changing the system, as --locale-gen asks: appending "{line}" to /etc/locale.gen and '
          'running `locale-gen --keep-existing`', flush=True)
    with open('/etc/locale.gen', 'a+') as table:
        table.seek(0)
        if line not in (entry.strip() for entry in table):
            table.write(line + '\n')
    done = run(['locale-gen', '--keep-existing'], capture_output=True, text=True)
    if done.returncode != 0 or archive_name(ARCHIVE_LOCALE) not in archive_names():
        return 'locale-gen did not add it: ' + (done.stderr or done.stdout).strip()
    return None


def locales(results, locale_gen):
    """The locales measured: dicts of name, env (None when it cannot be had), wrapper, note."""
    base = {'PATH': '/usr/bin:/bin'}
    folder = os.path.join(results, 'locales')
    os.makedirs(folder, exist_ok=True)
    found = [{'name': 'C', 'env': dict(base, LC_ALL='C'), 'note': 'built into the C library'}]
    for name, source, label in (('C.UTF-8', 'C', 'C.UTF-8'),
                                (ARCHIVE_LOCALE, 'de_DE', 'de_DE.UTF-8, folder')):
        env, note = dict(base, LC_ALL=name), "the system's"
        if name != 'C.UTF-8' or output(['locale', 'charmap'], env) != 'UTF-8':
            run(['localedef', '-c', '-i', source, '-f', 'UTF-8', os.path.join(folder, name)],
                capture_output=True)
            env['LOCPATH'], note = folder, f'made with localedef in {folder} (LOCPATH)'
        found.append({'name': label, 'note': note,
                      'env': env if output(['locale', 'charmap'], env) == 'UTF-8' else None})
    archive = {'name': 'de_DE.UTF-8, archive', 'env': dict(base, LC_ALL=ARCHIVE_LOCALE),
               'note': f"in the system's locale archive ({SYSTEM_ARCHIVE_FOLDER})"}
    if archive_name(ARCHIVE_LOCALE) not in archive_names():
        reason = add_to_system_archive() if locale_gen else 'not in the system\'s archive'
        if reason is None:
            archive['note'] += ', added by locale-gen (--locale-gen)'
        else:
            archive['env'], archive['wrapper'], note = private_archive(results, base)
            archive['note'] = note if archive['env'] else reason + '; ' + note
    found.append(archive)
    return found


def instructions(task):
    """(key, [instructions, exit status]) of one run under callgrind."""
    key, locale, argv, folder = task
    profile = os.path.join(folder, key.replace(' ', '_').replace(',', '') + '.out')
    status = run(locale.get('wrapper', []) + ['valgrind', '--tool=callgrind', '-q',
                                              '--callgrind-out-file=' + profile] + argv,
                 locale['env'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(profile) as lines:
        totals = [line.split()[1] for line in lines if line.startswith('totals:')]
    return key, [int(totals[0]), status]


def counted(tasks, folder):
    """{key: [instructions, exit status]} of every (key, locale, argv) of `tasks`, a few at once."""
    with concurrent.futures.ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as pool:
        return dict(pool.map(instructions, [task + (folder,) for task in tasks]))


# The loop runs in dash, the shell of Debian's /bin/sh scripts, whose own fork for each run is
# lighter than bash's: a run of the empty program took 0.6 ms in its loop and 0.8 ms in bash's,
# which left the static binary no faster than the empty dynamic one.
LOOP = 'n=$1; shift; i=0; while [ "$i" -lt "$n" ]; do "$@"; i=$((i + 1)); done'


def loop_seconds(locale, argv, runs):
    start = time.perf_counter()
    status = run(locale.get('wrapper', []) + ['dash', '-c', LOOP, 'loop', str(runs), *argv],
                 locale['env'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    if status >= 126:  # the last run's: a program not found, not runnable or killed
        raise RuntimeError(f'{" ".join(argv)} in a loop: exit status {status}')
    return time.perf_counter() - start


def wall_seconds(timed, rounds, runs):
    """{key: the seconds of a loop of `runs` runs in each round} of every (key, locale, argv) of
    `timed`: in each round all in turn, from one further on than in the round before."""
    seconds = {key: [] for key, _, _ in timed}
    for turn in range(rounds):
        for key, locale, argv in timed[turn % len(timed):] + timed[:turn % len(timed)]:
            seconds[key].append(loop_seconds(locale, argv, runs))
    return seconds


def peak_kib(peak_rss, program, argument, locale):
    """The child's VmHWM at exit, or getrusage's rougher figure where it cannot be traced."""
    rss, hwm, _ = map(int, output(locale.get('wrapper', []) + [peak_rss, program, argument],
                                  locale['env']).split())
    return hwm if hwm >= 0 else rss


def stripped_bytes(program, copy):
    run(['strip', '-o', copy, program], check=True)
    return os.path.getsize(copy)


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


def main():
    parser = argparse.ArgumentParser(description='halto benchmark: measure')
    parser.add_argument('programs')
    parser.add_argument('output')
    parser.add_argument('--parts', default=','.join(EVERY_PART))
    parser.add_argument('--rounds', type=int, default=15, help='rounds of wall-time loops')
    parser.add_argument('--runs', type=int, default=400, help='runs in one wall-time loop')
    parser.add_argument('--locale-gen', action='store_true',
                        help="add de_DE.UTF-8 to the system's locale archive where it is missing "
                             '(as root: appends to /etc/locale.gen and runs locale-gen)')
    args = parser.parse_args()
    parts = [part for part in EVERY_PART if part in args.parts.split(',')]
    with open(args.programs) as file:
        p = json.load(file)
    skipped = {}
    if 'static' in parts and not p.get('static_halto'):
        parts.remove('static')
        skipped['static'] = 'no static halto given (cmake -DHALTO_BENCH_STATIC_HALTO=PATH)'
    results, halto = p['results'], p['halto']
    callgrind = os.path.join(results, 'callgrind')
    os.makedirs(callgrind, exist_ok=True)
    # The programs halto is compared with; halto before the quiet start only where it was built.
    programs = {name: p[name] for name in ('empty', 'wait0', 'floor', 'before') if p[name]}
    found = locales(results, args.locale_gen)
    measured = [locale for locale in found if locale['env']]
    m = {
        'run': {'date': time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime()),
                'commit': output(['git', '-C', p['source'], 'describe', '--always', '--dirty'])
                or 'unknown',
                'cpus': os.cpu_count(), 'load_average': os.getloadavg()[0],
                'kernel': os.uname().release, 'parts': parts, 'skipped': skipped},
        'programs': list(programs), 'before_commit': p['before_commit'],
        'locales': [{'name': locale['name'], 'measured': bool(locale['env']),
                     'note': locale['note']} for locale in found],
        'compared': COMPARED,
    }

    if 'startup' in parts or 'growth' in parts:
        tasks = [(f'halto {a} {locale["name"]}', locale, [halto, a])
                 for locale in measured for a in COMPARED]
        tasks += [(f'{program} {a} {locale["name"]}', locale, [programs[program], a])
                  for locale in measured for a, compared in COMPARED.items()
                  for program in compared if program in programs and 'startup' in parts]
        for g in GROWTH if 'growth' in parts else ():
            tasks += [(f'{g["unit"]} {n} {locale["name"]}', locale,
                       [halto] + growth_arguments(g['unit'], n))
                      for locale in measured[:2] for n in g['sizes']]
        m['instructions'] = counted(tasks, callgrind)
        if 'growth' in parts:
            m['growth'] = GROWTH

    if 'wall' in parts:
        timed = [('empty', p['empty']), ('halto', halto)] + [
            (name, programs[name]) for name in ('wait0', 'before') if name in programs]
        seconds = wall_seconds([(f'{program} {locale["name"]}', locale, [path, '0'])
                                for locale in measured for program, path in timed],
                               args.rounds, args.runs)
        m['wall'] = {'runs_per_loop': args.runs, 'rounds': args.rounds,
                     'programs': [program for program, _ in timed], 'seconds': seconds}

    if 'memory' in parts:
        m['memory_kib'] = {}
        for argument in COMPARED:
            for locale in measured:
                m['memory_kib'][f'{argument} {locale["name"]}'] = {
                    program: peak_kib(p['peak_rss'], path, argument, locale)
                    for program, path in [('halto', halto)] + list(programs.items())
                    if program != 'wait0' and (program != 'empty' or argument == '0')}

    if 'binary' in parts:
        m['binary'] = {'stripped_bytes': stripped_bytes(halto, os.path.join(results, 'halto.stripped')),
                       'needed': needed_libraries(halto)}

    if 'static' in parts:
        source, empties = os.path.join(p['source'], 'bench', 'empty.c'), {'empty': p['empty']}
        for name, flags in EMPTY_LINKS.items():
            empties[name] = os.path.join(results, name)
            run(['gcc', '-O2', *flags, '-o', empties[name], source], check=True)
        runs = [(f'{name} 0 C', measured[0], [path, '0']) for name, path in empties.items()]
        runs += [(f'{name} {a} {locale["name"]}', locale, [path, a])
                 for name, path in (('halto', halto), ('static', p['static_halto']))
                 for a in COMPARED for locale in measured[:2]]
        m['static'] = {'runs': [key for key, _, _ in runs], 'runs_per_loop': args.runs,
                       'rounds': args.rounds, 'instructions': counted(runs, callgrind),
                       'wall_seconds': wall_seconds(runs, args.rounds, args.runs),
                       'memory_kib': {key: peak_kib(p['peak_rss'], *argv, locale)
                                      for key, locale, argv in runs},
                       'stripped_bytes': stripped_bytes(p['static_halto'],
                                                        os.path.join(results, 'static.stripped'))}

    if 'engine' in parts:
        m['engine'] = {}
        for locale in measured[1::-1]:  # C.UTF-8, then C
            name = locale['name']
            out = os.path.join(results, f'quote-{name}.json')
            print(f'(running the quoting engine benchmark in {name}, a minute or two)', flush=True)
            with open(os.path.join(results, f'quote-{name}.txt'), 'w') as console:
                run([p['quote_bench'], '--benchmark_out=' + out, '--benchmark_out_format=json'],
                    locale['env'], check=True, stdout=console, stderr=subprocess.STDOUT)
            with open(out) as file:
                m['engine'][name] = [r for r in json.load(file)['benchmarks']
                                     if r.get('run_type') == 'iteration']

    with open(args.output, 'w') as file:
        json.dump(m, file, indent=1)
    print(f'measured {", ".join(parts)}: figures in {args.output}, callgrind profiles in '
          f'{callgrind}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
