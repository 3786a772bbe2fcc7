#!/usr/bin/env bash
echo "play: not available yet"
