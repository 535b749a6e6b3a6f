"""A browser's home inside a test's scratch directory: HOME, the XDG
directories and TMPDIR there, so that nothing a browser writes (its
profile's companions, crash reports, dconf's cache, its temporary
directories) is left in the user's home or in /tmp once the scratch
directory goes."""
import os

# Short: Chromium's sockets go into TMPDIR, and a socket's path has room
# for 107 bytes.
PLACES = {'HOME': 'home', 'XDG_CONFIG_HOME': 'home/config', 'XDG_CACHE_HOME': 'home/cache',
          'XDG_DATA_HOME': 'home/data', 'XDG_STATE_HOME': 'home/state',
          'XDG_RUNTIME_DIR': 'run', 'TMPDIR': 'tmp'}


def environment(scratch):
    """The process's environment with those places in SCRATCH, made."""
    env = dict(os.environ)
    for name, folder in PLACES.items():
        env[name] = os.path.join(scratch, folder)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    return env
