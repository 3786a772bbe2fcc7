#!/usr/bin/env bash
echo "bench: not available yet"
