#!/bin/bash
# The short soak of the program (about a minute): two cycles of menu, both
# demonstrations, a game left with Escape and a lost game, with the memory
# sampled. The soak of several minutes is tools/autopilot/soak_xvfb.sh.
exec bash "$(dirname "$0")/../../tools/autopilot/soak_xvfb.sh" --seconds 1
