#!/usr/bin/env bash
echo "fuzz: not available yet"
